#pragma once

#include <model/nodes/cTree.h>

#include <model/core/lxEventFactory.h>

class cTreeNode;

// The work tree of one workplace document: a tree of work-tree nodes (lxNode) shown by the tree
// control of the Work tab. The tree's root falls back on the metamodel's node definitions, which
// the application core gives it; loading links the nodes below it to them.
class lxTree : public cTree
{
public:
    lxTree();
    ~lxTree() override;

    // Builds the nodes from an element description (the saved "user_node" or a fresh one): copies
    // it with the node factory under the root, links the copy to the metamodel, synchronises the
    // nodes in, inserts their items into the control and publishes "synchronize_core_event".
    void load(sElement* user_node);
    // The node that a context chain names (one "context" level per ancestor, matched by
    // "node_type" and "id"), walking down from the root and letting each node's core object load
    // its children on the way; null when a level is not found.
    cTreeNode* find_node_by_path(sElement* chain);

private:
    // Until the tab gives it another, the tree's and its nodes' events are stamped ones, for
    // the controllers of this tree's document.
    lxEventFactory stamped_events;
};
