/*
 * Calls set_changed on a visited pxbNode before updating it; an element of another class is passed
 * over.
 */
#include <document/pxbChangeDateSetter.h>

#include <model/nodes/pxbNode.h>

pxbChangeDateSetter::pxbChangeDateSetter(const sType& type) : sTypedElementFunction(type) {}

void pxbChangeDateSetter::process(sElement* element)
{
    if (auto* node = dynamic_cast<pxbNode*>(element)) {
        node->set_changed();
        node->update(0);
    }
}
