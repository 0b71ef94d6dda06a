#include "EventBusTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace bus_test;

namespace {

// Made while the test program's globals are initialised, before all others (101 is the earliest
// priority open to programs), as the globals of an extension may be.
__attribute__((init_priority(101))) Publisher early_publisher;
__attribute__((init_priority(101))) Recorder early_recorder("early", nullptr);
struct EarlySubscription
{
    EarlySubscription()
    {
        // A type of its own: an anonymous subscription living for the whole run must not
        // receive the other tests' events.
        const sType early_type("bus_test_early_event");
        early_recorder.subscribe(early_type, &early_publisher);
        early_recorder.subscribe(early_type, nullptr);
    }
};
__attribute__((init_priority(101))) EarlySubscription early_subscription;

class sPublisherTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(register_chain(), 0); }

    const Types& t = types();
    std::vector<std::string> log;
};

TEST_F(sPublisherTest, ServesOwnSubscriptionsBeforeAnonymousOnesEachInSubscriptionOrder)
{
    Publisher p;
    Recorder a("a", &log), b("b", &log), c("c", &log);
    a.subscribe(t.leaf, nullptr);
    b.subscribe(t.leaf, &p);
    c.subscribe(t.leaf, &p);
    a.subscribe(t.leaf, &p);
    b.subscribe(t.leaf, nullptr);
    b.subscribe(t.leaf, &p); // b's second subscription at p: served twice there

    p.publish_event(t.leaf);

    EXPECT_EQ(join(log), "b c a b a b");
}

TEST_F(sPublisherTest, MatchesEventTypesAgainstSubscribedTypesAndTheirDerivedTypes)
{
    enum class At { here, anonymous, elsewhere };
    const struct
    {
        const char* label;
        At at;
        sType subscribed;
        sType published;
        int want;
    } cases[] = {
        {"same type", At::here, t.leaf, t.leaf, 1},
        {"base type gets derived", At::here, t.base, t.leaf, 1},
        {"middle type gets derived", At::here, t.mid, t.leaf, 1},
        {"derived type misses base", At::here, t.leaf, t.base, 0},
        {"derived type misses middle", At::here, t.leaf, t.mid, 0},
        {"unrelated type", At::here, t.other, t.leaf, 0},
        {"null type gets any type", At::here, sType(), t.other, 1},
        {"anonymous, base gets derived", At::anonymous, t.base, t.mid, 1},
        {"anonymous, derived misses base", At::anonymous, t.mid, t.base, 0},
        {"at another publisher", At::elsewhere, sType(), t.leaf, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Publisher p, q;
        Recorder r("r", nullptr);
        r.subscribe(c.subscribed, c.at == At::here ? &p : c.at == At::elsewhere ? &q : nullptr);
        p.publish_event(c.published);
        EXPECT_EQ(r.received, c.want);
    }
}

TEST_F(sPublisherTest, NullTypeGetsEveryEventOfItsPublisherOrAnonymouslyOfEveryPublisher)
{
    Publisher p, q;
    Recorder own("own", nullptr), anonymous("anonymous", nullptr);
    own.subscribe(sType(), &p);
    anonymous.subscribe(sType(), nullptr);

    for (sPublisher* at : {static_cast<sPublisher*>(&p), static_cast<sPublisher*>(&q)}) {
        for (const sType& type : {t.base, t.leaf, t.other})
            at->publish_event(type);
        sEvent untyped;
        at->publish(untyped);
    }

    EXPECT_EQ(own.received, 4);
    EXPECT_EQ(anonymous.received, 8);
}

// Five subscribers, s0 to s4, subscribed in that order; while s<actor> handles the first event it
// changes the subscriptions. Each row runs once with the five at the publisher and once with them
// anonymous, and then publishes a second event to show what stands afterwards.
TEST_F(sPublisherTest, ServesEverySubscriptionOnceWhenSubscriptionsChangeDuringDelivery)
{
    struct Bench
    {
        std::vector<std::unique_ptr<Recorder>> s;
        sPublisher* where = nullptr; // where the five subscribed: the publisher or null
    };
    using Action = std::function<void(Bench&)>;
    const sType leaf = t.leaf;
    const struct
    {
        const char* label;
        int actor;
        Action action;
        const char* first;
        const char* second;
    } cases[] = {
        {"ends its own", 1, [&](Bench& b) { b.s[1]->unsubscribe(leaf, b.where); }, "s0 s1 s2 s3 s4",
         "s0 s2 s3 s4"},
        {"the first ends its own", 0, [&](Bench& b) { b.s[0]->unsubscribeAll(); }, "s0 s1 s2 s3 s4",
         "s1 s2 s3 s4"},
        {"ends its own and the next", 1,
         [&](Bench& b) {
             b.s[1]->unsubscribe(leaf, b.where);
             b.s[2]->unsubscribe(leaf, b.where);
         },
         "s0 s1 s3 s4", "s0 s3 s4"},
        {"ends a later one", 1, [&](Bench& b) { b.s[3]->unsubscribe(leaf, b.where); },
         "s0 s1 s2 s4", "s0 s1 s2 s4"},
        {"ends an earlier one", 2, [&](Bench& b) { b.s[0]->unsubscribe(leaf, b.where); },
         "s0 s1 s2 s3 s4", "s1 s2 s3 s4"},
        {"destroys itself", 1, [&](Bench& b) { b.s[1].reset(); }, "s0 s1 s2 s3 s4", "s0 s2 s3 s4"},
        {"destroys a later one", 1, [&](Bench& b) { b.s[2].reset(); }, "s0 s1 s3 s4",
         "s0 s1 s3 s4"},
        {"destroys an earlier one", 3, [&](Bench& b) { b.s[0].reset(); }, "s0 s1 s2 s3 s4",
         "s1 s2 s3 s4"},
        {"the last destroys the first", 4, [&](Bench& b) { b.s[0].reset(); }, "s0 s1 s2 s3 s4",
         "s1 s2 s3 s4"},
        {"subscribes another", 1, [&](Bench& b) { b.s[2]->subscribe(leaf, b.where); },
         "s0 s1 s2 s3 s4 s2", "s0 s1 s2 s3 s4 s2"},
        {"ends its own and subscribes again", 1,
         [&](Bench& b) {
             b.s[1]->unsubscribe(leaf, b.where);
             b.s[1]->subscribe(leaf, b.where);
         },
         "s0 s1 s2 s3 s4 s1", "s0 s2 s3 s4 s1"},
    };
    for (const auto& c : cases) {
        for (bool anonymous : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (anonymous ? ", anonymous" : ", at the publisher"));
            log.clear();
            Publisher p;
            Bench bench;
            bench.where = anonymous ? nullptr : &p;
            bool fired = false;
            const Recorder::Hook hook = [&](Recorder& r, sEvent&) {
                if (!fired && r.name == "s" + std::to_string(c.actor)) {
                    fired = true;
                    c.action(bench);
                }
            };
            for (int i = 0; i < 5; ++i) {
                // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
                // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
                bench.s.push_back(std::make_unique<Recorder>("s" + std::to_string(i), &log));
#pragma GCC diagnostic pop
                bench.s.back()->hook = &hook;
                bench.s.back()->subscribe(leaf, bench.where);
            }

            p.publish_event(leaf);
            EXPECT_EQ(join(log), c.first);

            log.clear();
            p.publish_event(leaf);
            EXPECT_EQ(join(log), c.second);
        }
    }
}

TEST_F(sPublisherTest, SubscriberDestroyedDuringOwnPassIsNotServedInAnonymousPass)
{
    Publisher p;
    auto first = std::make_unique<Recorder>("first", &log);
    auto victim = std::make_unique<Recorder>("victim", &log);
    first->subscribe(t.leaf, &p);
    victim->subscribe(t.leaf, &p);
    victim->subscribe(t.leaf, nullptr);
    const Recorder::Hook hook = [&](Recorder&, sEvent&) { victim.reset(); };
    first->hook = &hook;

    p.publish_event(t.leaf);

    EXPECT_EQ(join(log), "first");
    EXPECT_EQ(p.subs.get_count(), 1);
}

// a, b and c subscribe to every event at p (and at q); a answers the outer event by publishing an
// inner one at p or at q, which is delivered in full before the outer delivery goes on.
TEST_F(sPublisherTest, DeliversNestedPublishesDepthFirst)
{
    const struct
    {
        const char* label;
        bool inner_at_p;
        bool inner_ends_a_at_p; // b ends a's subscription at p while handling the inner event
        const char* want;
    } cases[] = {
        {"inner at the same publisher", true, false,
         "a:bus_test_base_event a:bus_test_other_event b:bus_test_other_event "
         "c:bus_test_other_event b:bus_test_base_event c:bus_test_base_event"},
        {"inner at another publisher", false, false,
         "a:bus_test_base_event a:bus_test_other_event b:bus_test_other_event "
         "c:bus_test_other_event b:bus_test_base_event c:bus_test_base_event"},
        {"inner at the same publisher ends an outer subscription", true, true,
         "a:bus_test_base_event a:bus_test_other_event b:bus_test_other_event "
         "c:bus_test_other_event b:bus_test_base_event c:bus_test_base_event"},
        {"inner at another publisher ends an outer subscription", false, true,
         "a:bus_test_base_event a:bus_test_other_event b:bus_test_other_event "
         "c:bus_test_other_event b:bus_test_base_event c:bus_test_base_event"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        log.clear();
        Publisher p, q;
        Recorder a("a", &log), b("b", &log), rc("c", &log);
        sPublisher* inner_at = c.inner_at_p ? static_cast<sPublisher*>(&p) : &q;
        const Recorder::Hook hook = [&](Recorder& r, sEvent& e) {
            if (r.name == "a" && e.getType() == t.base)
                inner_at->publish_event(t.other);
            if (r.name == "b" && e.getType() == t.other && c.inner_ends_a_at_p)
                a.unsubscribe(sType(), &p);
        };
        for (Recorder* r : {&a, &b, &rc}) {
            r->with_type = true;
            r->hook = &hook;
            r->subscribe(sType(), &p);
            if (!c.inner_at_p)
                r->subscribe(sType(), &q);
        }

        p.publish_event(t.base);

        EXPECT_EQ(join(log), c.want);
    }
}

TEST_F(sPublisherTest, GetPublisherInsideProcessIsThePublishingPublisher)
{
    Publisher p, q;
    const struct
    {
        const char* label;
        sPublisher* preset;
    } cases[] = {{"no preset publisher", nullptr}, {"another preset", &q}, {"itself preset", &p}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Recorder own("own", nullptr), anonymous("anonymous", nullptr);
        own.subscribe(t.leaf, &p);
        anonymous.subscribe(t.leaf, nullptr);
        sEvent event(t.leaf, c.preset);

        p.publish(event);

        EXPECT_EQ(own.last_publisher, &p);
        EXPECT_EQ(anonymous.last_publisher, &p);
        EXPECT_EQ(event.getPublisher(), &p);
    }
}

// Counts its live instances, so that the tests see who deleted it.
class CountedEvent : public sEvent
{
public:
    CountedEvent(const sType& type, int* alive) : sEvent(type), alive(alive) { ++*alive; }
    ~CountedEvent() override { --*alive; }

    int* alive; // not owned
};

class CountingPublisher : public sPublisher
{
public:
    int alive = 0;
    bool make_none = false;

protected:
    sEvent* create_event(const sType& type) override
    {
        return make_none ? nullptr : new CountedEvent(type, &alive);
    }
};

TEST_F(sPublisherTest, PublishEventDeliversTheEventItMadeAndDeletesIt)
{
    const sKey arg("bus_test_argument");
    const struct
    {
        const char* label;
        bool with_argument;
    } cases[] = {{"without argument", false}, {"with argument", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CountingPublisher p;
        Recorder r("r", nullptr);
        int alive_in_process = -1;
        std::string argument;
        const Recorder::Hook hook = [&](Recorder&, sEvent& e) {
            alive_in_process = p.alive;
            argument = e.get_value(arg).get_string();
        };
        r.hook = &hook;
        r.subscribe(t.leaf, &p);

        if (c.with_argument)
            p.publish_event(t.leaf, arg, sValue("42"));
        else
            p.publish_event(t.leaf);

        EXPECT_EQ(r.received, 1);
        EXPECT_EQ(alive_in_process, 1);
        EXPECT_EQ(argument, c.with_argument ? "42" : "");
        EXPECT_EQ(p.alive, 0);
    }
}

TEST_F(sPublisherTest, PublishEventWithoutAnEventFromCreateEventDeliversNothing)
{
    CountingPublisher p;
    p.make_none = true;
    Recorder r("r", nullptr);
    r.subscribe(sType(), &p);
    r.subscribe(sType(), nullptr);

    p.publish_event(t.leaf);
    p.publish_event(t.leaf, sKey("bus_test_argument"), sValue(1));

    EXPECT_EQ(r.received, 0);
}

// publish_event reaches whoever would hear the event, here or anonymously, by its type or a base
// of it, and makes no event when none would.
TEST_F(sPublisherTest, PublishEventReachesEveryHearerAndMakesNoEventForNobody)
{
    const sType null_type;
    struct Case
    {
        const char* label;
        bool anonymous;
        const sType* subscribed; // null: no subscription
        int received;
    } cases[] = {
        {"here, the leaf type", false, &t.leaf, 1},
        {"here, a base type", false, &t.base, 1},
        {"here, the null type", false, &null_type, 1},
        {"anonymous, a base type", true, &t.mid, 1},
        {"anonymous, the null type", true, &null_type, 1},
        {"here, another type", false, &t.other, 0},
        {"anonymous, another type", true, &t.other, 0},
        {"none", false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        struct Made : CountingPublisher
        {
            int made = 0;
            sEvent* create_event(const sType& type) override
            {
                ++made;
                return CountingPublisher::create_event(type);
            }
        } p;
        Recorder r("r", nullptr);
        if (c.subscribed)
            r.subscribe(*c.subscribed, c.anonymous ? nullptr : &p);

        p.publish_event(t.leaf);
        p.publish_event(t.leaf, sKey("bus_test_argument"), sValue(1));

        EXPECT_EQ(r.received, 2 * c.received);
        EXPECT_EQ(p.made, 2 * c.received);
        EXPECT_EQ(p.alive, 0);
    }
}

TEST_F(sPublisherTest, EventsBuiltByTheCallerStayTheirs)
{
    Publisher p;
    Recorder r("r", nullptr);
    r.subscribe(t.leaf, &p);
    int alive = 0;
    auto* event = new CountedEvent(t.leaf, &alive);
    ASSERT_EQ(event->set_value(sKey("bus_test_argument"), sValue("kept")), 0);

    p.publish(*event);
    p.publish(*event);

    EXPECT_EQ(r.received, 2);
    EXPECT_EQ(alive, 1);
    EXPECT_STREQ(event->get_value(sKey("bus_test_argument")).get_string(), "kept");
    delete event;
    EXPECT_EQ(alive, 0);
}

// An event class may change how it reaches each subscriber.
class FilteringEvent : public sEvent
{
public:
    FilteringEvent(const sType& type, sSubscriber* skipped) : sEvent(type), skipped(skipped) {}

    std::vector<sSubscriber*> connected;
    sSubscriber* skipped; // not owned

protected:
    void connect(sSubscriber* subscriber) override
    {
        connected.push_back(subscriber);
        if (subscriber != skipped)
            sEvent::connect(subscriber);
    }
};

TEST_F(sPublisherTest, DeliversThroughTheEventsConnectOncePerMatchingSubscription)
{
    Publisher p;
    Recorder a("a", nullptr), b("b", nullptr), unmatched("unmatched", nullptr);
    a.subscribe(t.leaf, &p);
    b.subscribe(t.base, nullptr);
    unmatched.subscribe(t.other, &p);
    FilteringEvent event(t.leaf, &b);

    p.publish(event);

    EXPECT_EQ(event.connected, (std::vector<sSubscriber*>{&a, &b}));
    EXPECT_EQ(a.received, 1);
    EXPECT_EQ(b.received, 0);
}

TEST_F(sPublisherTest, DestroyingAPublisherEndsItsSubscriptionsAndLeavesAnonymousOnes)
{
    Publisher q;
    Recorder x("x", nullptr), only_there("only_there", nullptr);
    auto p = std::make_unique<Publisher>();
    sPublisher* gone = p.get();
    x.subscribe(t.leaf, gone);
    x.subscribe(t.leaf, &q);
    x.subscribe(t.base, gone);
    x.subscribe(t.leaf, nullptr);
    only_there.subscribe(sType(), gone);
    const int anonymous_before = sPublisher::ano_subs.get_count();

    p.reset();

    ASSERT_EQ(x.subs.get_count(), 2);
    EXPECT_EQ(x.subs[0]->publisher, &q);
    EXPECT_EQ(x.subs[1]->publisher, nullptr);
    EXPECT_EQ(only_there.subs.get_count(), 0);
    EXPECT_EQ(sPublisher::ano_subs.get_count(), anonymous_before);
    EXPECT_EQ(sPublisher::pubs.find(gone), -1);

    q.publish_event(t.leaf);
    EXPECT_EQ(x.received, 2);
    Publisher elsewhere;
    elsewhere.publish_event(t.leaf);
    EXPECT_EQ(x.received, 3);
}

TEST_F(sPublisherTest, RegistryListsLivePublishersAndAnonymousSubscriptions)
{
    const int publishers_before = sPublisher::pubs.get_count();
    const int anonymous_before = sPublisher::ano_subs.get_count();
    {
        Publisher p;
        Recorder r("r", nullptr);
        r.subscribe(t.leaf, nullptr);
        r.subscribe(t.leaf, &p);

        EXPECT_EQ(sPublisher::pubs.get_count(), publishers_before + 1);
        EXPECT_EQ(sPublisher::pubs[publishers_before], &p);
        ASSERT_EQ(sPublisher::ano_subs.get_count(), anonymous_before + 1);
        const sSubscription* s = sPublisher::ano_subs[anonymous_before];
        EXPECT_EQ(s->publisher, nullptr);
        EXPECT_EQ(s->subscriber, &r);
        EXPECT_EQ(s->type, t.leaf);
    }
    EXPECT_EQ(sPublisher::pubs.get_count(), publishers_before);
    EXPECT_EQ(sPublisher::ano_subs.get_count(), anonymous_before);
}

TEST_F(sPublisherTest, GlobalsMadeBeforeAllOthersPublishAndSubscribe)
{
    EXPECT_GE(sPublisher::pubs.find(&early_publisher), 0);
    const int before = early_recorder.received;

    early_publisher.publish_event(sType("bus_test_early_event"));

    EXPECT_EQ(early_recorder.received, before + 2);
}

TEST_F(sPublisherTest, CopyIsAPublisherOfItsOwnWithoutTheSourcesSubscriptions)
{
    Recorder r("r", nullptr);
    auto source = std::make_unique<Publisher>();
    r.subscribe(t.leaf, source.get());
    {
        Publisher copy(*source);
        EXPECT_GE(sPublisher::pubs.find(&copy), 0);
        EXPECT_EQ(copy.subs.get_count(), 0);
        copy.publish_event(t.leaf);
        EXPECT_EQ(r.received, 0);

        Publisher assigned;
        assigned = *source;
        EXPECT_EQ(assigned.subs.get_count(), 0);
    }
    source->publish_event(t.leaf);
    EXPECT_EQ(r.received, 1);
    source.reset();
    EXPECT_EQ(r.subs.get_count(), 0);
}

} // namespace

TEST_F(sPublisherTest, PublisherDeletedDuringItsOwnDeliveryEndsItCleanly)
{
    // Who deletes the publisher: its own subscriber "b", the anonymous "y", or "b" in a nested
    // publish of the same publisher from "a". Whoever comes after the deletion hears nothing.
    enum class Killer { own, anonymous, nested };
    const struct
    {
        Killer killer;
        bool by_publish_event;
        const char* heard;
    } cases[] = {
        {Killer::own, false, "a b"},
        {Killer::own, true, "a b"},
        {Killer::anonymous, false, "a b c x y"},
        {Killer::anonymous, true, "a b c x y"},
        {Killer::nested, false, "a a b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.killer) * 2 + c.by_publish_event);
        log.clear();
        auto p = std::make_unique<Publisher>();
        Recorder a("a", &log), b("b", &log), cc("c", &log), x("x", &log), y("y", &log),
            z("z", &log);
        a.subscribe(t.leaf, p.get());
        b.subscribe(t.leaf, p.get());
        cc.subscribe(t.leaf, p.get());
        x.subscribe(t.leaf, nullptr);
        y.subscribe(t.leaf, nullptr);
        z.subscribe(t.leaf, nullptr);
        bool nested_done = false;
        const Recorder::Hook kill = [&](Recorder&, sEvent&) { p.reset(); };
        const Recorder::Hook again = [&](Recorder&, sEvent&) {
            if (nested_done)
                return;
            nested_done = true;
            sEvent inner(t.leaf);
            p->publish(inner);
        };
        if (c.killer == Killer::nested) {
            a.hook = &again;
            b.hook = &kill;
        } else {
            (c.killer == Killer::own ? b : y).hook = &kill;
        }
        if (c.by_publish_event) {
            p->publish_event(t.leaf);
        } else {
            sEvent event(t.leaf);
            p->publish(event);
        }
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(join(log), c.heard);
        // The bus still works: the survivors hear a later event of another publisher.
        log.clear();
        Publisher other;
        other.publish_event(t.leaf);
        EXPECT_EQ(join(log), "x y z");
    }
}

namespace {

// The live publishers as pubs lists them, in its order.
std::vector<const sPublisher*> listed()
{
    std::vector<const sPublisher*> out;
    for (int i = 0; i < sPublisher::pubs.get_count(); ++i)
        out.push_back(sPublisher::pubs[i]);
    return out;
}

std::vector<const sPublisher*> sorted(std::vector<const sPublisher*> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

// A publisher that dies costs the same however many live: the slots of pubs that change between
// two looks are at most the deaths in between (the last entry moving into the gap), where
// closing the gap by shifting changes every slot behind it.
TEST_F(sPublisherTest, DestroyingPublishersInTheOrderMadeChangesOneSlotEach)
{
    constexpr int n = 100000;
    constexpr int step = 1000;
    const std::vector<const sPublisher*> before = listed();
    std::vector<std::unique_ptr<sPublisher>> made;
    made.reserve(n);
    for (int i = 0; i < n; ++i)
        made.push_back(std::make_unique<sPublisher>());
    ASSERT_EQ(sPublisher::pubs.get_count(), static_cast<int>(before.size()) + n);
    EXPECT_EQ(sPublisher::pubs[sPublisher::pubs.get_count() - 1], made.back().get());

    long long changed = 0;
    std::vector<const sPublisher*> seen = listed();
    for (int first = 0; first < n; first += step) {
        for (int i = first; i < first + step; ++i)
            made[i].reset();
        const std::vector<const sPublisher*> now = listed();
        ASSERT_EQ(now.size(), seen.size() - step);
        for (std::size_t slot = 0; slot < now.size(); ++slot)
            changed += now[slot] != seen[slot];
        seen = now;
    }
    EXPECT_LE(changed, n);
    EXPECT_EQ(sorted(listed()), sorted(before));
}

// Whatever order they die in, pubs lists each live publisher once and a new one last.
TEST_F(sPublisherTest, RegistryListsExactlyTheLivePublishersWhateverOrderTheyDie)
{
    const std::vector<const sPublisher*> before = listed();
    const struct
    {
        const char* label;
        std::vector<int> deaths; // indexes into the publishers made, in the order they die
    } cases[] = {
        {"oldest first", {0, 1, 2, 3, 4, 5}},
        {"newest first", {5, 4, 3, 2, 1, 0}},
        {"middle out", {2, 3, 1, 4, 0, 5}},
        {"alternating", {0, 5, 1, 4, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::unique_ptr<Publisher>> made;
        for (int i = 0; i < 6; ++i)
            made.push_back(std::make_unique<Publisher>());
        std::vector<const sPublisher*> live = before;
        for (auto& p : made)
            live.push_back(p.get());
        for (int d : c.deaths) {
            std::erase(live, made[d].get());
            made[d].reset();
            EXPECT_EQ(sorted(listed()), sorted(live));
            Publisher newcomer;
            EXPECT_EQ(sPublisher::pubs[sPublisher::pubs.get_count() - 1], &newcomer);
            EXPECT_EQ(sPublisher::pubs.get_count(), static_cast<int>(live.size()) + 1);
        }
        EXPECT_EQ(sorted(listed()), sorted(before));
    }
}

// A program keeps a publisher for every object it holds: the list of them must not hold nearly
// as much room again as it uses, as a list that doubles would just after growing.
TEST_F(sPublisherTest, LongRegistryHoldsLittleUnusedRoom)
{
    constexpr int n = 20000;
    std::vector<std::unique_ptr<sPublisher>> made;
    made.reserve(n);
    int worst_room = 0;
    for (int i = 0; i < n; ++i) {
        made.push_back(std::make_unique<sPublisher>());
        const int count = sPublisher::pubs.get_count();
        const int room = sPublisher::pubs.get_capacity() - count;
        ASSERT_LE(room, std::max(15, count / 16)) << "with " << count << " publishers";
        worst_room = std::max(worst_room, room);
    }
    EXPECT_GT(worst_room, 0);
    EXPECT_EQ(sPublisher::pubs[sPublisher::pubs.get_count() - 1], made.back().get());
}

// A list of publishers that once held a large tree must not keep the room for all of them once
// most are gone: past its short length it holds at most four times the room it uses, whatever
// order the publishers die in; and it lists each survivor once throughout.
TEST_F(sPublisherTest, LongRegistryGivesRoomBackAsPublishersDie)
{
    constexpr int n = 20000;
    constexpr int short_list = 127; // the length below which the room is not bound
    const std::vector<const sPublisher*> before = listed();
    const struct
    {
        const char* label;
        bool newest_first;
    } cases[] = {
        {"newest first, as a tree dies", true},
        {"oldest first", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::unique_ptr<sPublisher>> made;
        made.reserve(n);
        for (int i = 0; i < n; ++i)
            made.push_back(std::make_unique<sPublisher>());
        for (int i = 0; i < n; ++i) {
            made[c.newest_first ? n - 1 - i : i].reset();
            const int count = sPublisher::pubs.get_count();
            ASSERT_LE(sPublisher::pubs.get_capacity(), std::max(short_list, 4 * count))
                << "with " << count << " publishers";
        }
        EXPECT_EQ(sorted(listed()), sorted(before));
    }
}
