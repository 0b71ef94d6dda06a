#include <model/nodes/cTreeNodeSyncer.h>

#include <model/nodes/TreeControl.h>
#include <model/nodes/cTreeNode.h>

cTreeNodeSyncer::cTreeNodeSyncer(int flag) : flag(flag) {}

void cTreeNodeSyncer::process(sElement* element)
{
    auto* node = cTreeNode::of(element);
    if (!node || !node->needs_update())
        return;
    if (depth > 0) {
        node->update(flag);
        node->loop(*this);
        return;
    }
    TreeControl* control = node->get_control();
    if (control)
        control->begin_writes();
    ++depth;
    node->update(flag);
    node->loop(*this);
    --depth;
    // A control the tree no longer has may be gone; one it left was shown its items then.
    if (control && node->get_control() == control)
        control->end_writes();
}
