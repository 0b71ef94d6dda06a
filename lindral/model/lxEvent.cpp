/*
 * Stamps an event at construction and copies element trees into events through a temporary root.
 */
#include <model/lxEvent.h>

#include <model/DocumentStamper.h>
#include <model/lxEventCopier.h>
#include <model/lxEventFactory.h>

lxEvent::lxEvent(const sType& type) : sEvent(type)
{
    DocumentStamper::stamp_with_active(this);
}

lxEvent::~lxEvent() = default;

sElement* lxEvent::create_from(sElement* element)
{
    if (!element)
        return nullptr;
    sElement root;
    lxEventFactory factory;
    lxEventCopier copier(&root, &factory);
    element->apply_and_recurse(copier);
    sElement* copy = root.get_member(0);
    // The copy outlives the local root and must not keep pointing to it; without a copy the result
    // is null.
    if (copy)
        copy->set_parent(nullptr);
    return copy;
}
