/*
 * Chooses by type between a plain element and an lxEvent, whose constructor does the stamping.
 */
#include <model/core/lxEventFactory.h>

#include <model/bus/Vocabulary.h>
#include <model/core/lxEvent.h>

sElement* lxEventFactory::do_create_element(const sType& type)
{
    if (type.is_of_type(types::context))
        return new sElement(type);
    return new lxEvent(type);
}
