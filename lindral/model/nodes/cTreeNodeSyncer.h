#pragma once

#include <kesto/sElementFunction.h>

// Brings every visible, changed node it visits up to date in the tree control (cTreeNode::update
// with the flag). Apply it to a node and its subtree.
class cTreeNodeSyncer : public sElementFunction
{
public:
    explicit cTreeNodeSyncer(int flag);

    int test(sElement* element) override;
    void process(sElement* element) override;

protected:
    int flag;
};
