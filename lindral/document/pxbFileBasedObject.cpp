/*
 * The argument is read each time an event is made, so a changed value reaches the next activation.
 */
#include <document/pxbFileBasedObject.h>

#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>

sAttributes* pxbFileBasedObject::make_activation_event()
{
    sAttributes* event = pxbObject::make_activation_event();
    set_attribute(event, keys::argument, get_value(keys::argument));
    return event;
}
