#include <model/nodes/cTreeNodeNotifier.h>

#include <model/nodes/cTree.h>
#include <model/nodes/cTreeNode.h>

cTreeNodeNotifier::cTreeNodeNotifier(bool add, cTree* tree) : add(add), tree(tree) {}

void cTreeNodeNotifier::process(sElement* element)
{
    auto* node = cTreeNode::of(element);
    if (!node || !tree)
        return;
    if (add)
        tree->map_add(node->get_id(), node);
    else
        tree->map_remove(node->get_id());
}
