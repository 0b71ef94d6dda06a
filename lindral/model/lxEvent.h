#pragma once

#include <model/sEvent.h>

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
};
