#include <model/bus/sPublisher.h>

#include <model/bus/sEvent.h>
#include <model/bus/sSubscriber.h>
#include <model/bus/sSubscription.h>

#include <cassert>
#include <cstddef>
#include <memory>

namespace {

// The registries, built before any other global of this library (and so before those of any
// library or program using it) and never destroyed, so that publishers and subscribers that are
// globals themselves may come and go in any order at start and at exit.
struct Registries
{
    sPtrArray<sPublisher> pubs;
    sPtrArray<sSubscription> ano_subs;
};

union RegistrySlot {
    constexpr RegistrySlot() : unset() {}
    ~RegistrySlot() {}

    char unset;
    Registries value;
};

constinit RegistrySlot registries;

// The length up to which pubs grows in the small steps of any array; beyond it, by a sixteenth
// at a time (see the constructor).
constexpr int short_list = 127;

struct RegistryMaker
{
    RegistryMaker() { std::construct_at(&registries.value); }
};

// 101 is the earliest priority open to programs.
__attribute__((init_priority(101))) const RegistryMaker registry_maker;

// A delivery in progress: the list it walks and the position of the next subscription to visit.
// Deliveries nest when subscribers publish, so they form a stack. Taking a subscription out of a
// list moves the position of every delivery over that list that has passed it, so none skips the
// subscription that moves into the gap or visits one twice; and a delivery only ever reads
// subscriptions that are still listed, so it never touches a freed one. A publisher that dies
// inside its own delivery marks it, so that the delivery ends without reading the publisher's
// freed list again.
struct Delivery
{
    const sPtrArray<sSubscription>* list;
    const sPublisher* publisher;
    int next;
    Delivery* outer;
    bool publisher_gone;
};

// The innermost delivery in progress; the bus is used on one thread only.
constinit Delivery* deliveries = nullptr;

// Keeps the stack right however the delivery ends.
class DeliveryScope
{
public:
    DeliveryScope(const sPtrArray<sSubscription>& list, const sPublisher* publisher)
        : delivery{&list, publisher, 0, deliveries, false}
    {
        deliveries = &delivery;
    }
    ~DeliveryScope() { deliveries = delivery.outer; }
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;

    Delivery delivery;
};

void unfile(sPtrArray<sSubscription>& list, sSubscription* x)
{
    // Outside any delivery no position needs moving: the removal's own search is the only one.
    if (!deliveries) {
        static_cast<void>(list.remove(x));
        return;
    }
    const int index = list.find(x);
    if (index < 0)
        return;
    list.remove(x);
    for (Delivery* d = deliveries; d; d = d->outer)
        if (d->list == &list && index < d->next)
            --d->next;
}

} // namespace

constinit const sPtrArray<sPublisher>& sPublisher::pubs = registries.value.pubs;
constinit const sPtrArray<sSubscription>& sPublisher::ano_subs = registries.value.ano_subs;

sPublisher::sPublisher()
{
    Registries& r = registries.value;
    slot = r.pubs.get_count();
    // A long list grows by a sixteenth instead of doubling, so that the room it holds unused stays
    // small beside the publishers themselves; copying it that much more often costs little.
    if (slot == r.pubs.get_capacity() && slot >= short_list)
        r.pubs.reserve(slot + slot / 16);
    r.pubs.append(this);
}

sPublisher::sPublisher(const sPublisher&) : sPublisher() {}

sPublisher& sPublisher::operator=(const sPublisher&)
{
    return *this;
}

sPublisher::~sPublisher()
{
    while (sSubscription* last = subs.get_at(subs.get_count() - 1))
        last->subscriber->doUnsubscribe(last);
    for (Delivery* d = deliveries; d; d = d->outer)
        if (d->publisher == this)
            d->publisher_gone = true;
    // The last publisher takes this one's slot, so that leaving costs the same whatever the
    // number alive. Deliveries walk subscription lists, never pubs, so none is disturbed.
    Registries& r = registries.value;
    const int last = r.pubs.get_count() - 1;
    if (slot != last) {
        sPublisher* moved = r.pubs.get_at(last);
        static_cast<void>(r.pubs.set_at(slot, moved));
        moved->slot = slot;
    }
    // The last slot is surplus now. In a long list it is dropped without the search and the
    // shifting of a removal, which a tree of objects dying one by one would pay for each of
    // them, and the list gives its room back once no more than a quarter of it is used, as a
    // removal would; a short list is left to the removal's own steps.
    const int room = r.pubs.get_capacity();
    if (room <= short_list) {
        static_cast<void>(r.pubs.remove(r.pubs.get_at(last)));
    } else {
        r.pubs.drop_last();
        if (last <= room / 4)
            r.pubs.fit();
    }
}

sEvent* sPublisher::create_event(const sType& type)
{
    return new sEvent(type);
}

void sPublisher::publish(sEvent& event)
{
    const sType type = event.getType();
    event.setPublisher(this);
    for (const sPtrArray<sSubscription>* list : {&subs, &registries.value.ano_subs}) {
        DeliveryScope scope(*list, this);
        Delivery& d = scope.delivery;
        // The length is read afresh at each step: a subscription made during delivery is served.
        while (!d.publisher_gone && d.next < list->get_count()) {
            sSubscription* s = list->get_at(d.next++);
            if (type.is_of_type(s->type))
                event.connect(s->subscriber);
            // s may be gone now: it is not read again.
        }
        // This publisher died in a subscriber: nothing of it (subs, this) may be touched again.
        if (d.publisher_gone)
            return;
    }
}

bool sPublisher::is_heard(const sType& type) const
{
    const sPtrArray<sSubscription>* const lists[] = {&subs, &registries.value.ano_subs};
    for (const sPtrArray<sSubscription>* list : lists)
        for (int i = 0; i < list->get_count(); ++i)
            if (type.is_of_type(list->get_at(i)->type))
                return true;
    return false;
}

void sPublisher::publish_event(const sType& type, const sKey& key, const sValue& value)
{
    // An event nobody hears is not made: a tree's nodes publish one for each expansion, and a
    // tree of ten thousand nodes expanded whole would make and delete twenty thousand.
    if (!is_heard(type))
        return;
    std::unique_ptr<sEvent> event(create_event(type));
    if (!event)
        return;
    // A plain event vetoes no argument; an event class that vetoes one is published without it.
    static_cast<void>(event->set_value(key, value));
    publish(*event);
}

void sPublisher::publish_event(const sType& type)
{
    if (!is_heard(type))
        return;
    std::unique_ptr<sEvent> event(create_event(type));
    if (event)
        publish(*event);
}

bool sPublisher::operator==(const sPublisher& other) const
{
    return this == &other;
}

sSubscription* sPublisher::registerSubscriber(sPublisher* p, sSubscriber* s, const sType& t)
{
    auto* x = new sSubscription(p, s, t);
    (p ? p->subs : registries.value.ano_subs).append(x);
    return x;
}

void sPublisher::deregisterSubscriber(sSubscription* x)
{
    assert(x && "deregistering a null subscription");
    unfile(x->publisher ? x->publisher->subs : registries.value.ano_subs, x);
    delete x;
}
