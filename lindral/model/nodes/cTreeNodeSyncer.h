#pragma once

#include <kesto/sElementFunction.h>

// Writes the items of the nodes that need it (cTreeNode::update with the flag), descending only
// through nodes that needed an update: a change that must reach a child marks its parent too.
// Apply it to a node. The writes of one application are one batch of the control's.
class cTreeNodeSyncer : public sElementFunction
{
public:
    explicit cTreeNodeSyncer(int flag);

    void process(sElement* element) override;

protected:
    int flag;

private:
    int depth = 0; // of the nodes being written
};
