#include <model/bus/sPublisher.h>

#include <model/bus/sEvent.h>
#include <model/bus/sSubscriber.h>
#include <model/bus/sSubscription.h>

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// The registries, built before any other global of this library (and so before those of any
// library or program using it) and never destroyed, so that publishers and subscribers that are
// globals themselves may come and go in any order at start and at exit.
// The slot of each live publisher in pubs, so that one that dies is found at once. Two
// publishers lie at least sizeof(sPublisher) apart, so the address divided by that rounded
// down to a power of two names one publisher. The address space is cut into regions of
// `per_region` such units; each region holding a publisher has a leaf of slots, found through
// an open-addressing table of regions. Publishers made one after the other mostly sit in one
// region and share cache lines of its leaf, which a hash over single publishers would scatter.
// Zero-initialised storage is a valid empty index.
class SlotIndex
{
public:
    // Adds the publisher, not in the index, at the slot.
    void add(const sPublisher* p, int slot)
    {
        const std::uintptr_t unit = unit_of(p);
        Leaf*& leaf = leaf_for(unit / per_region);
        leaf->slots[unit % per_region] = slot;
        ++leaf->live;
    }
    // The slot of a publisher in the index.
    int slot_of(const sPublisher* p) const
    {
        const std::uintptr_t unit = unit_of(p);
        return entries[probe(unit / per_region)].leaf->slots[unit % per_region];
    }
    // Gives a publisher in the index a new slot.
    void move(const sPublisher* p, int slot)
    {
        const std::uintptr_t unit = unit_of(p);
        entries[probe(unit / per_region)].leaf->slots[unit % per_region] = slot;
    }
    // Takes a publisher out of the index; a region left without one gives its leaf back.
    void remove(const sPublisher* p)
    {
        const std::uintptr_t region = unit_of(p) / per_region;
        std::size_t gap = probe(region);
        if (--entries[gap].leaf->live > 0)
            return;
        delete entries[gap].leaf;
        entries[gap] = Entry{};
        --used;
        // Close the gap so that no search stops short of an entry placed beyond it.
        for (std::size_t i = next(gap); entries[i].leaf; i = next(i)) {
            const std::size_t home = home_of(entries[i].region);
            // The entry at i may fill the gap when its home does not lie in the run (gap, i].
            const bool stays = gap < i ? gap < home && home <= i : gap < home || home <= i;
            if (stays)
                continue;
            entries[gap] = entries[i];
            entries[i] = Entry{};
            gap = i;
        }
    }

private:
    static constexpr int unit_shift = std::bit_width(sizeof(sPublisher)) - 1;
    static_assert((std::size_t{1} << unit_shift) <= sizeof(sPublisher));
    static constexpr std::uintptr_t per_region = 512;

    struct Leaf
    {
        int slots[per_region];
        int live = 0;
    };
    struct Entry
    {
        std::uintptr_t region = 0;
        Leaf* leaf = nullptr; // null: the position is free
    };

    static std::uintptr_t unit_of(const sPublisher* p)
    {
        return reinterpret_cast<std::uintptr_t>(p) >> unit_shift;
    }
    std::size_t home_of(std::uintptr_t region) const
    {
        // Fibonacci hashing: the high bits of the product mix all bits of the region.
        return static_cast<std::size_t>(
            (static_cast<std::uint64_t>(region) * 0x9E3779B97F4A7C15ULL) >> (64 - shift));
    }
    std::size_t next(std::size_t i) const { return (i + 1) & (size - 1); }
    // The position holding the region, or the free one where it would go.
    std::size_t probe(std::uintptr_t region) const
    {
        std::size_t i = home_of(region);
        while (entries[i].leaf && entries[i].region != region)
            i = next(i);
        return i;
    }
    // The leaf of the region, made when the region has none yet.
    Leaf*& leaf_for(std::uintptr_t region)
    {
        if (size) {
            Entry& e = entries[probe(region)];
            if (e.leaf)
                return e.leaf;
        }
        if (2 * (used + 1) > size)
            grow();
        Entry& e = entries[probe(region)];
        e = Entry{region, new Leaf()};
        ++used;
        return e.leaf;
    }
    void grow()
    {
        Entry* old = entries;
        const std::size_t old_size = size;
        shift = size ? shift + 1 : 4;
        size = std::size_t{1} << shift;
        entries = new Entry[size];
        for (std::size_t i = 0; i < old_size; ++i)
            if (old[i].leaf)
                entries[probe(old[i].region)] = old[i];
        delete[] old;
    }

    Entry* entries = nullptr; // never freed: the registries live for the whole run
    std::size_t size = 0;     // a power of two, or 0
    std::size_t used = 0;     // regions with a leaf
    int shift = 0;            // size is 1 << shift
};

struct Registries
{
    sPtrArray<sPublisher> pubs;
    sPtrArray<sSubscription> ano_subs;
    SlotIndex slots;
};

union RegistrySlot {
    constexpr RegistrySlot() : unset() {}
    ~RegistrySlot() {}

    char unset;
    Registries value;
};

constinit RegistrySlot registries;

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
    r.slots.add(this, r.pubs.get_count());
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
    const int slot = r.slots.slot_of(this);
    const int last = r.pubs.get_count() - 1;
    sPublisher* moved = r.pubs.get_at(last);
    if (slot != last) {
        static_cast<void>(r.pubs.set_at(slot, moved));
        r.slots.move(moved, slot);
    }
    // The last entry is moved itself: the removal finds it at once, from the end.
    static_cast<void>(r.pubs.remove(moved));
    r.slots.remove(this);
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

void sPublisher::publish_event(const sType& type, const sKey& key, const sValue& value)
{
    std::unique_ptr<sEvent> event(create_event(type));
    if (!event)
        return;
    // A plain event vetoes no argument; an event class that vetoes one is published without it.
    static_cast<void>(event->set_value(key, value));
    publish(*event);
}

void sPublisher::publish_event(const sType& type)
{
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
