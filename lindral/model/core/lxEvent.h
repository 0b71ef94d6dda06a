#pragma once

#include <model/bus/sEvent.h>

#include <memory>

class sPublisher;

// An event bound to one workplace document: made, it carries the stamp of the document active at
// that moment (through the installed DocumentStamper; no stamp while no document is active), so
// that document-bound subscribers can ignore the events of other documents.
class lxEvent : public sEvent
{
public:
    explicit lxEvent(const sType& type);
    ~lxEvent() override;

    // A new copy of the element and its subtree, made by the event factory: event elements become
    // lxEvents, "context" elements stay plain; attributes and meta links are copied. Null for a
    // null element. The caller owns the copy.
    static sElement* create_from(sElement* element);

    // Publishes an event of the type through the publisher with the element as its one member
    // (the shortcut commands of the panes hand over what the shortcut opens this way). Nothing is
    // published for a null member or one the event refuses; the event owns the member.
    static void publish_with_member(sPublisher& publisher, const sType& type,
                                    std::unique_ptr<sElement> member);
};
