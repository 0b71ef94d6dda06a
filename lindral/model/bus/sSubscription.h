#pragma once

#include <kesto/sType.h>

class sPublisher;
class sSubscriber;

// One subscription: a subscriber's interest in events of a type (the null type: every event) at
// one publisher, or at every publisher when the publisher is null (an anonymous subscription).
// A plain record of the bus, exported to in-process extensions (see EventBus.h). It is made and
// deleted only by sPublisher's registerSubscriber and deregisterSubscriber; the publisher's list
// (or the anonymous list) and the subscriber's list both point to it and neither owns it.
class sSubscription
{
public:
    sSubscription(sPublisher* publisher, sSubscriber* subscriber, const sType& type);
    // Both copy the three fields.
    sSubscription(const sSubscription& other);
    sSubscription& operator=(const sSubscription& other);
    // Identity: the same record.
    bool operator==(const sSubscription& other) const;

    sPublisher* publisher;   // not owned; null for an anonymous subscription
    sSubscriber* subscriber; // not owned
    sType type;              // the null type matches every event
};
