/*
 * Checks the state an sEvent carries without publishing one: the type and publisher its
 * constructors set, and what a copy or an assignment takes over. Both tests read it back through
 * the getters.
 */
#include <model/bus/EventBus.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

const sType event_type("bus_test_event_type");
const sKey argument("bus_test_argument");

TEST(sEventTest, ConstructorsSetTypeAndPresetPublisher)
{
    sPublisher p;
    const struct
    {
        const char* label;
        // Held by pointer, so that a row keeps the very object its constructor made and not a copy
        // of it.
        std::unique_ptr<sEvent> event;
        sType type;
        sPublisher* publisher;
    } cases[] = {
        {"untyped", std::make_unique<sEvent>(), sType(), nullptr},
        {"typed", std::make_unique<sEvent>(event_type), event_type, nullptr},
        {"typed with publisher", std::make_unique<sEvent>(event_type, &p), event_type, &p},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.event->getType(), c.type);
        EXPECT_EQ(c.event->get_type(), c.type);
        EXPECT_EQ(c.event->getPublisher(), c.publisher);
    }
}

TEST(sEventTest, CopyAndAssignmentTakeArgumentsTypeAndPublisher)
{
    sPublisher p;
    sEvent source(event_type, &p);
    // Stops the test on failure: without a stored argument the copies below would have none to
    // take over.
    ASSERT_EQ(source.set_value(argument, sValue("value")), 0);

    sEvent copy(source);
    sEvent assigned;
    assigned = source;

    for (const sEvent* e : {&copy, &assigned}) {
        SCOPED_TRACE(e == &copy ? "copy" : "assigned");
        EXPECT_EQ(e->getType(), event_type);
        EXPECT_EQ(e->getPublisher(), &p);
        EXPECT_STREQ(e->get_value(argument).get_string(), "value");
    }
}

} // namespace
