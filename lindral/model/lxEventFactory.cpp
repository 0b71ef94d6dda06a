/*
 * Makes an lxEvent for a requested type, or a plain sElement for context types.
 */
#include <model/lxEventFactory.h>

#include <model/Vocabulary.h>
#include <model/lxEvent.h>

sElement* lxEventFactory::do_create_element(const sType& type)
{
    if (type.is_of_type(types::context))
        return new sElement(type);
    return new lxEvent(type);
}
