#pragma once

#include <vector>

class cTreeNode;

// The state of a search over the work trees of one document: the nodes found so far and the
// position of the current one. Made and destroyed with the document.
class lxSearchState
{
public:
    lxSearchState() = default;

    std::vector<cTreeNode*> found; // not owned; nodes of the document's trees
    int current = -1;              // index into found; -1 before the first
};
