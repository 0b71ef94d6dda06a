#pragma once

#include <kesto/sPtrArray.h>
#include <kesto/sType.h>

class sEvent;
class sPublisher;
class sSubscription;

// A receiver of events: derived classes override process(). Part of the bus interface exported
// to in-process extensions (see EventBus.h). A subscriber may subscribe, unsubscribe, publish and
// delete other subscribers (or itself) from process(); it must not delete the event it handles.
class sSubscriber
{
public:
    sSubscriber();
    // A copy is a subscriber of its own, without subscriptions: sharing its source's would end
    // (and free) them twice.
    sSubscriber(const sSubscriber& other);
    // Changes nothing: each subscriber's subscriptions stay its own.
    sSubscriber& operator=(const sSubscriber& other);
    // Ends all own subscriptions.
    virtual ~sSubscriber();

    // Subscribes to events of the type (every event for the null type) at the publisher, or at
    // every publisher when it is null. Subscribing twice delivers each event twice.
    virtual void subscribe(const sType& t, sPublisher* p);
    // Ends each own subscription at exactly that publisher (null: only the anonymous ones) whose
    // type is t or derives from it; the null type ends all of them there. Nothing matching:
    // nothing happens.
    virtual void unsubscribe(const sType& t, sPublisher* p);
    // Ends all own subscriptions, anonymous ones too.
    virtual void unsubscribeAll();
    // Receives one event; the base does nothing.
    virtual void process(sEvent& event);

protected:
    friend class sPublisher;

    // Files a subscription for this subscriber at the publisher (or anonymously) and returns it;
    // subscribe() lists it as the subscriber's own.
    sSubscription* doSubscribe(const sType& t, sPublisher* p);
    // Ends the own subscription: taken out of subs, unfiled at its publisher and deleted.
    void doUnsubscribe(sSubscription* s);

    sPtrArray<sSubscription> subs; // own subscriptions, in order; owns none of them
};
