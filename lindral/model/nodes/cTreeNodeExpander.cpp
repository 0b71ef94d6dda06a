/*
 * Calls the node's virtual expand or collapse and drops the result, since a pass cannot report a
 * node that refuses.
 */
#include <model/nodes/cTreeNodeExpander.h>

#include <model/nodes/cTreeNode.h>

cTreeNodeExpander::cTreeNodeExpander(bool expand) : expand(expand) {}

void cTreeNodeExpander::process(sElement* element)
{
    auto* node = cTreeNode::of(element);
    if (!node)
        return;
    if (expand)
        static_cast<void>(node->expand());
    else
        static_cast<void>(node->collapse());
}
