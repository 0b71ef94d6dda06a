/*
 * The shared process checks for a node and a tree, so record can use both pointers without
 * checking again.
 */
#include <model/nodes/cTreeNodeRegister.h>

#include <model/nodes/cTree.h>
#include <model/nodes/cTreeNode.h>

void cTreeNodePass::process(sElement* element)
{
    if (cTreeNode* node = cTreeNode::of(element); node && tree)
        record(node);
}

void cTreeNodeRegister::record(cTreeNode* node)
{
    if (add)
        tree->register_node(node);
    else
        tree->unregister_node(node);
}
