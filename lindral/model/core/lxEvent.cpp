/*
 * Stamps an event as it is constructed, and offers two ways to fill one: copying an element tree
 * or taking over a single member.
 */
#include <model/core/lxEvent.h>

#include <model/bus/sPublisher.h>
#include <model/core/DocumentStamper.h>
#include <model/core/lxEventCopier.h>
#include <model/core/lxEventFactory.h>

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
    // The copy outlives the local root, so its parent link must not go on pointing there.
    if (copy)
        copy->set_parent(nullptr);
    return copy;
}

void lxEvent::publish_with_member(sPublisher& publisher, const sType& type,
                                  std::unique_ptr<sElement> member)
{
    if (!member)
        return;
    lxEvent event(type);
    // Ownership passes only after a successful insert; a refused member is still held by the
    // unique_ptr and deleted on return.
    if (event.insert(member.get()) != 0)
        return;
    member.release(); // the event owns it now
    publisher.publish(event);
}
