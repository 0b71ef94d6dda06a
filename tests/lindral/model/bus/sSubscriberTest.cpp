/*
 * Tests subscriptions from the subscriber's side: how they end by unsubscribing or by destruction,
 * and that copying a subscriber carries none over. Each subscription stands in two lists, the
 * subscriber's own and that of its publisher, or the shared ano_subs when the publisher is null,
 * so the tests compare both sides. As ano_subs outlives each test, its count is taken beforehand
 * and only the difference is checked.
 */
#include "EventBusTestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace bus_test;

namespace {

class sSubscriberTest : public ::testing::Test
{
protected:
    // The expectations rest on leaf deriving from mid and mid from base; a failure here keeps the
    // test body from running.
    void SetUp() override { ASSERT_EQ(register_chain(), 0); }

    // The subscriber's own subscriptions as "type@where": the type without "bus_test_" and
    // "_event" (null for the null type), where p, q or anonymous.
    std::string own_list(const Recorder& r) const
    {
        std::vector<std::string> words;
        for (int i = 0; i < r.subs.get_count(); ++i) {
            const sSubscription* s = r.subs[i];
            std::string type = !s->type ? "null" : static_cast<const char*>(s->type);
            // Drops 9 characters in front and 6 behind: "bus_test_base_event" has 19, which leaves
            // the 4 of "base". A name with the prefix must also have the suffix.
            if (type.rfind("bus_test_", 0) == 0)
                type = type.substr(9, type.size() - 9 - 6);
            // A publisher other than p and q would also read as "anonymous", so the tests must
            // subscribe only at these two.
            const char* where = s->publisher == &p ? "p" : s->publisher == &q ? "q" : "anonymous";
            words.push_back(type + "@" + where);
        }
        return join(words);
    }

    const Types& t = types();
    // Made anew for each test, so their lists start empty; they outlive the recorders local to a
    // test body.
    Publisher p, q;
};

TEST_F(sSubscriberTest, UnsubscribeEndsOwnSubscriptionsAtThatPublisherOfThatTypeOrDerivedTypes)
{
    const sType none;
    const struct
    {
        const char* label;
        sType type;
        sPublisher* at;
        const char* remaining; // of: base@p leaf@p null@p mid@anonymous leaf@q
    } cases[] = {
        {"base type ends derived ones too", t.base, &p, "null@p mid@anonymous leaf@q"},
        {"derived type leaves the base one", t.leaf, &p, "base@p null@p mid@anonymous leaf@q"},
        {"null type ends all at the publisher", none, &p, "mid@anonymous leaf@q"},
        {"null publisher ends only anonymous ones", none, nullptr, "base@p leaf@p null@p leaf@q"},
        {"anonymous, base of the subscribed type", t.base, nullptr, "base@p leaf@p null@p leaf@q"},
        {"anonymous, derived of the subscribed type", t.leaf, nullptr,
         "base@p leaf@p null@p mid@anonymous leaf@q"},
        {"other publisher", none, &q, "base@p leaf@p null@p mid@anonymous"},
        {"nothing subscribed of that type", t.other, &p,
         "base@p leaf@p null@p mid@anonymous leaf@q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const int anonymous_before = sPublisher::ano_subs.get_count();
        // Dies at the end of the row, which ends the subscriptions left over, so the next row
        // starts with p and q empty.
        Recorder r("r", nullptr);
        r.subscribe(t.base, &p);
        r.subscribe(t.leaf, &p);
        r.subscribe(none, &p);
        r.subscribe(t.mid, nullptr);
        r.subscribe(t.leaf, &q);

        // With base at p, base@p and leaf@p go; null@p stays, since the null type does not derive
        // from base, and the other two are not at p.
        r.unsubscribe(c.type, c.at);

        EXPECT_EQ(own_list(r), c.remaining);
        // The publishers' lists hold exactly what the subscriber's list holds there.
        int at_p = 0, at_q = 0, anonymous = 0;
        for (int i = 0; i < r.subs.get_count(); ++i) {
            sSubscription* s = r.subs[i];
            (s->publisher == &p ? at_p : s->publisher == &q ? at_q : anonymous)++;
            if (s->publisher)
                EXPECT_GE(static_cast<Publisher*>(s->publisher)->subs.find(s), 0);
            else
                EXPECT_GE(sPublisher::ano_subs.find(s), 0);
        }
        // The lookups above show that no entry is missing; equal counts show that no ended one is
        // left behind.
        EXPECT_EQ(p.subs.get_count(), at_p);
        EXPECT_EQ(q.subs.get_count(), at_q);
        EXPECT_EQ(sPublisher::ano_subs.get_count(), anonymous_before + anonymous);
    }
}

TEST_F(sSubscriberTest, EndedSubscriptionsReceiveNothing)
{
    Recorder r("r", nullptr);
    r.subscribe(t.leaf, &p);
    r.subscribe(t.leaf, nullptr);
    r.unsubscribe(t.base, &p);

    p.publish_event(t.leaf);
    EXPECT_EQ(r.received, 1); // the anonymous one

    r.unsubscribeAll();
    p.publish_event(t.leaf);
    EXPECT_EQ(r.received, 1);
    EXPECT_EQ(r.subs.get_count(), 0);
}

TEST_F(sSubscriberTest, DestroyingASubscriberEndsItsSubscriptionsEverywhere)
{
    const int anonymous_before = sPublisher::ano_subs.get_count();
    Recorder stays("stays", nullptr);
    stays.subscribe(t.leaf, &p);
    {
        Recorder dies("dies", nullptr);
        dies.subscribe(t.leaf, &p);
        // The same type at the same publisher twice makes two entries, and both must go: p drops
        // from 3 to 1.
        dies.subscribe(t.leaf, &p);
        dies.subscribe(t.base, &q);
        dies.subscribe(t.leaf, nullptr);
    }

    EXPECT_EQ(p.subs.get_count(), 1);
    EXPECT_EQ(q.subs.get_count(), 0);
    EXPECT_EQ(sPublisher::ano_subs.get_count(), anonymous_before);
    p.publish_event(t.leaf);
    EXPECT_EQ(stays.received, 1);
}

TEST_F(sSubscriberTest, CopyIsASubscriberOfItsOwnWithoutTheSourcesSubscriptions)
{
    auto source = std::make_unique<Recorder>("source", nullptr);
    source->subscribe(t.leaf, &p);
    source->subscribe(t.leaf, nullptr);
    {
        Recorder copy(*source);
        EXPECT_EQ(copy.subs.get_count(), 0);
        Recorder assigned("assigned", nullptr);
        // A subscription of its own before the assignment shows that assigning neither adds the
        // source's nor ends those already there.
        assigned.subscribe(t.other, &q);
        assigned = *source;
        EXPECT_EQ(own_list(assigned), "other@q");

        p.publish_event(t.leaf);
        EXPECT_EQ(copy.received, 0);
        EXPECT_EQ(source->received, 2);
    }
    // The copies are gone by now; source still hears the event at p and anonymously, so 2 becomes
    // 4.
    p.publish_event(t.leaf);
    EXPECT_EQ(source->received, 4);
    source.reset();
    EXPECT_EQ(p.subs.get_count(), 0);
}

} // namespace
