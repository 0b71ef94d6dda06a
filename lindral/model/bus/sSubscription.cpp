/*
 * Stores the three fields as given, so a copy shares its source's publisher and subscriber.
 */
#include <model/bus/sSubscription.h>

sSubscription::sSubscription(sPublisher* publisher, sSubscriber* subscriber, const sType& type)
    : publisher(publisher), subscriber(subscriber), type(type)
{
}

sSubscription::sSubscription(const sSubscription& other) = default;

sSubscription& sSubscription::operator=(const sSubscription& other) = default;

bool sSubscription::operator==(const sSubscription& other) const
{
    // Addresses are compared: a copy with equal fields is still unequal to its source.
    return this == &other;
}
