#pragma once

#include <kesto/sKey.h>
#include <kesto/sPtrArray.h>
#include <kesto/sType.h>
#include <kesto/sValue.h>

class sEvent;
class sSubscriber;
class sSubscription;

// A source of events. publish() delivers an event at once, on the calling thread: first to the
// matching subscriptions made at this publisher, then to the matching anonymous ones, each group
// in the order the subscriptions were made. A subscription matches when the event's type is of
// its type, so a base type also gets the events of derived types and the null type gets all.
// Part of the bus interface exported to in-process extensions (see EventBus.h).
//
// While an event is delivered, subscriptions may come and go: one ended (also by the death of
// its subscriber) is not served after that, every other one present when the delivery began is
// served exactly once, and one made during the delivery is served in the same pass. A subscriber
// may publish from process(); that delivery runs to its end before the outer one goes on.
// A publisher destroyed during its own delivery (by a subscriber) ends that delivery: no later
// subscription hears the event.
class sPublisher
{
    // Declared first: the order of the virtual functions is part of the exported interface.
protected:
    // A new event of the type for publish_event, owned by the caller; null publishes nothing.
    // Publishers whose events must carry more make their own event class here.
    virtual sEvent* create_event(const sType& type);

public:
    // Adds itself at the end of pubs.
    sPublisher();
    // A copy is a publisher of its own, listed in pubs and without subscriptions: sharing its
    // source's would end (and free) them twice.
    sPublisher(const sPublisher& other);
    // Changes nothing: the subscriptions made at each publisher stay its own.
    sPublisher& operator=(const sPublisher& other);
    // Ends every subscription made here through its subscriber, so that the subscriber's own list
    // stays right; anonymous subscriptions stay. Then leaves pubs, the last publisher taking its
    // slot.
    virtual ~sPublisher();

    // Delivers the event, with this publisher set as its publisher; the caller keeps the event.
    virtual void publish(sEvent& event);
    // Makes an event of the type (create_event), sets the key to the value on it, publishes it
    // and deletes it. Subscribers copy what they need from it. When no subscription, here or
    // anonymous, is of the event's type, nothing is made: publishing it would reach nobody.
    virtual void publish_event(const sType& type, const sKey& key, const sValue& value);
    // The same without an argument.
    virtual void publish_event(const sType& type);

    // Identity.
    bool operator==(const sPublisher& other) const;

    // Every live publisher, each once. A new one is appended last; one that dies leaves its slot
    // to the last publisher, so the order is the order they were made only until the first of
    // them other than the last dies. Kept by the bus for outside readers; valid for the whole
    // run, also in the constructors and destructors of globals.
    static const sPtrArray<sPublisher>& pubs;
    // The anonymous subscriptions, in the order they were made; valid for the whole run.
    static const sPtrArray<sSubscription>& ano_subs;

protected:
    friend class sSubscriber;

    // Makes the subscription (p, s, t) and files it at the end of p's list, or of ano_subs when p
    // is null. The subscription stays alive until deregisterSubscriber.
    static sSubscription* registerSubscriber(sPublisher* p, sSubscriber* s, const sType& t);
    // Takes the subscription out of its publisher's list (or ano_subs) and deletes it.
    static void deregisterSubscriber(sSubscription* x);

    // The subscriptions made here, in order; owns none of them.
    [[no_unique_address]] sPtrArray<sSubscription> subs;

private:
    // Whether a subscription made here or an anonymous one matches an event of the type.
    bool is_heard(const sType& type) const;

    // This publisher's place in pubs, so that leaving costs the same whatever the number alive.
    // It lies in the padding of subs: a publisher takes no more room for it.
    int slot = 0;
};
