#include <document/pxbFileBasedObject.h>

#include <model/bus/Vocabulary.h>

sAttributes* pxbFileBasedObject::make_activation_event()
{
    sAttributes* event = pxbObject::make_activation_event();
    static_cast<void>(event->set_value(keys::argument, get_value(keys::argument)));
    return event;
}
