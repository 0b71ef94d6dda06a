#include <model/nodes/cTreeNodeSyncer.h>

#include <model/nodes/cTreeNode.h>

cTreeNodeSyncer::cTreeNodeSyncer(int flag) : flag(flag) {}

void cTreeNodeSyncer::process(sElement* element)
{
    auto* node = cTreeNode::of(element);
    if (!node || !node->needs_update())
        return;
    node->update(flag);
    node->loop(*this);
}
