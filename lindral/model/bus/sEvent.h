#pragma once

#include <kesto/sElement.h>
#include <kesto/sType.h>

class sPublisher;
class sSubscriber;

// One event on the bus: an element whose type is the event type and whose attributes (and, for
// some events, children) are its arguments. Part of the bus interface exported to in-process
// extensions (see EventBus.h).
class sEvent : public sElement
{
public:
    // An untyped event; no publisher.
    sEvent();
    // An event of the type; no publisher until one publishes it.
    explicit sEvent(const sType& type);
    // An event of the type with the publisher preset (publishing sets it again).
    sEvent(const sType& type, sPublisher* publisher);
    // Copies the element part and the publisher pointer.
    sEvent(const sEvent& other);
    sEvent& operator=(const sEvent& other);
    ~sEvent() override;

    sType getType() const;
    // The publisher that published the event last (or the preset one); null when none.
    sPublisher* getPublisher() const;

protected:
    friend class sPublisher;

    void setPublisher(sPublisher* p);
    // Delivers the event to one subscriber: calls its process(*this). A subclass may change how
    // delivery happens.
    virtual void connect(sSubscriber* subscriber);

private:
    sPublisher* publisher = nullptr; // not owned
};
