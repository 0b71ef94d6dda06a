#include <model/nodes/cNodeRefResetter.h>

#include <model/nodes/cTreeNode.h>

void cNodeRefResetter::process(sElement* element)
{
    if (auto* node = dynamic_cast<cTreeNode*>(element))
        node->set_item(nullptr);
}
