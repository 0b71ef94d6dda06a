/*
 * Checks that a subscriber stays tied to the document that was active when it was made. The
 * fixture installs a stamper whose document number each test sets before making subscribers; the
 * subscriber's context then carries that number under keys::stamp, or no stamp when the number is
 * 0. Events are compared with this context through is_same_document, called directly by the tests
 * and from process while an event is published.
 */
#include <model/bus/EventBus.h>
#include <model/bus/Vocabulary.h>
#include <model/core/DocumentStamper.h>
#include <model/core/lxSubscriber.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The application core as stamping sees it: the identity of the active document, none when 0.
class ActiveDocument : public DocumentStamper
{
public:
    void stamp(sElement* element) override
    {
        if (active)
            static_cast<void>(element->set_value(keys::stamp, sValue(active)));
    }

    long active = 0;
};

class DocumentSubscriber : public lxSubscriber
{
public:
    void process(sEvent& event) override
    {
        if (is_same_document(&event))
            ++received;
    }

    using lxSubscriber::context;
    int received = 0;
};

class lxSubscriberTest : public ::testing::Test
{
protected:
    // The service is given the address of a fixture member, so TearDown takes it out again before
    // that member is destroyed.
    void SetUp() override { document_stamper().install(&core); }
    void TearDown() override { document_stamper().install(nullptr); }

    ActiveDocument core;
    const sType event_type{"bus_test_document_event"};
};

TEST_F(lxSubscriberTest, TakesTheStampOfTheDocumentActiveWhenMade)
{
    core.active = 3;
    DocumentSubscriber made_in_3;
    core.active = 0;
    DocumentSubscriber made_without;
    // Changed after both subscribers exist: reading 3 below shows that the stamp is taken at
    // construction and not looked up later.
    core.active = 5;

    ASSERT_NE(made_in_3.context, nullptr);
    EXPECT_EQ(made_in_3.context->get_type(), sType());
    EXPECT_EQ(long(made_in_3.context->get_value(keys::stamp)), 3);
    EXPECT_FALSE(made_without.context->has_value(keys::stamp, 1));
}

TEST_F(lxSubscriberTest, HandlesOnlyEventsOfItsOwnDocument)
{
    const struct
    {
        const char* label;
        long made_in;                 // 0: no document active
        std::optional<long> event_in; // no value: the event carries no stamp
        bool same;
    } cases[] = {
        {"same document", 2, 2, true},
        {"other document", 2, 4, false},
        {"unstamped event", 2, std::nullopt, false},
        {"made without document, stamped event", 0, 2, false},
        {"made without document, unstamped event", 0, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        core.active = c.made_in;
        DocumentSubscriber s;
        sPublisher p;
        s.subscribe(event_type, &p);
        sEvent event(event_type);
        if (c.event_in) {
            ASSERT_EQ(event.set_value(keys::stamp, sValue(*c.event_in)), 0);
        }

        // The direct answer and the delivered count must agree: made in 2 with an event from 4
        // gives false here and leaves received at 0.
        EXPECT_EQ(s.is_same_document(&event), c.same);
        p.publish(event);
        EXPECT_EQ(s.received, c.same ? 1 : 0);
    }
}

TEST_F(lxSubscriberTest, WithoutAnApplicationCoreNoDocumentIsActive)
{
    document_stamper().install(nullptr);
    DocumentSubscriber s;
    sEvent unstamped(event_type), stamped(event_type);
    ASSERT_EQ(stamped.set_value(keys::stamp, sValue(1)), 0);

    EXPECT_FALSE(s.context->has_value(keys::stamp, 1));
    EXPECT_TRUE(s.is_same_document(&unstamped));
    EXPECT_FALSE(s.is_same_document(&stamped));
    // A null event belongs to no document, even though this unstamped subscriber accepts an
    // unstamped event.
    EXPECT_FALSE(s.is_same_document(nullptr));
}

} // namespace
