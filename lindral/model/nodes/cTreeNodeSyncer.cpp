#include <model/nodes/cTreeNodeSyncer.h>

#include <model/nodes/cTreeNode.h>

cTreeNodeSyncer::cTreeNodeSyncer(int flag) : flag(flag) {}

int cTreeNodeSyncer::test(sElement* element)
{
    auto* node = dynamic_cast<cTreeNode*>(element);
    return node && node->is_visible() && node->is_changed();
}

void cTreeNodeSyncer::process(sElement* element)
{
    static_cast<cTreeNode*>(element)->update(flag);
}
