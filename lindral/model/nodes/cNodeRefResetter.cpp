/*
 * Clears the item handle of each visited tree node; other elements are left alone.
 */
#include <model/nodes/cNodeRefResetter.h>

#include <model/nodes/cTreeNode.h>

void cNodeRefResetter::process(sElement* element)
{
    if (auto* node = cTreeNode::of(element))
        node->set_item(nullptr);
}
