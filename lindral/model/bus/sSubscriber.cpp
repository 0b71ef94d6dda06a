#include <model/bus/sSubscriber.h>

#include <model/bus/sPublisher.h>
#include <model/bus/sSubscription.h>

sSubscriber::sSubscriber() = default;

sSubscriber::sSubscriber(const sSubscriber&) : sSubscriber() {}

sSubscriber& sSubscriber::operator=(const sSubscriber&)
{
    return *this;
}

sSubscriber::~sSubscriber()
{
    // Called here, the base's own; a derived class that overrides it is already gone.
    sSubscriber::unsubscribeAll();
}

void sSubscriber::subscribe(const sType& t, sPublisher* p)
{
    subs.append(doSubscribe(t, p));
}

void sSubscriber::unsubscribe(const sType& t, sPublisher* p)
{
    // Last to first: ending one moves only those already passed.
    for (int i = subs.get_count() - 1; i >= 0; --i) {
        sSubscription* s = subs.get_at(i);
        if (s->publisher == p && s->type.is_of_type(t))
            doUnsubscribe(s);
    }
}

void sSubscriber::unsubscribeAll()
{
    while (sSubscription* last = subs.get_at(subs.get_count() - 1))
        doUnsubscribe(last);
}

void sSubscriber::process(sEvent&) {}

sSubscription* sSubscriber::doSubscribe(const sType& t, sPublisher* p)
{
    return sPublisher::registerSubscriber(p, this, t);
}

void sSubscriber::doUnsubscribe(sSubscription* s)
{
    // Taken out of the own list while s is still alive, then unfiled and freed.
    subs.remove(s);
    sPublisher::deregisterSubscriber(s);
}
