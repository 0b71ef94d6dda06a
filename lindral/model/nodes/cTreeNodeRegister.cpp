#include <model/nodes/cTreeNodeRegister.h>

#include <model/nodes/cTree.h>
#include <model/nodes/cTreeNode.h>

cTreeNodeRegister::cTreeNodeRegister(bool add, cTree* tree) : add(add), tree(tree) {}

void cTreeNodeRegister::process(sElement* element)
{
    auto* node = cTreeNode::of(element);
    if (!node || !tree)
        return;
    if (add)
        tree->register_node(node);
    else
        tree->unregister_node(node);
}
