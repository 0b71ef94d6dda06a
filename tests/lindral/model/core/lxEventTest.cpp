/*
 * Checks when events get their stamp, which elements the factory makes as events, and how a stored
 * event is copied. An lxEvent stamps itself on construction if a document is active, whereas
 * context elements stay plain and unstamped. `create_from` brings these together: it makes a new
 * tree in which values from the source replace those set on construction.
 */
#include <support/CoreObjectTestKit.h>

#include <model/core/lxEvent.h>
#include <model/core/lxEventCopier.h>
#include <model/core/lxEventFactory.h>

#include <gtest/gtest.h>

#include <memory>

using core_test::ActiveDocument;
using core_test::set;
using core_test::text;

namespace {

TEST(lxEventTest, StampsItselfWithTheDocumentActiveWhenMade)
{
    // Made while no document is active. It is the order of these lines that the test is about: the
    // same type gets a stamp once `active` exists.
    lxEvent before(types::open_url);
    EXPECT_FALSE(before.has_value(keys::stamp, 1));
    ActiveDocument active(12);
    lxEvent during(types::open_url);
    EXPECT_EQ(text(&during, keys::stamp), "12");
    EXPECT_TRUE(during.getType() == types::open_url);
}

TEST(lxEventFactoryTest, ContextElementsArePlainAndUnstampedEverythingElseIsAnEvent)
{
    ActiveDocument active(4);
    sType special_context("ef_special_context");
    // Makes the type a kind of context, so the factory has to look at base types and not just
    // compare with the context type itself.
    ASSERT_EQ(special_context.set_base(types::context), 0);
    const struct
    {
        const char* label;
        sType type;
        bool is_event;
    } cases[] = {
        {"context", types::context, false},
        {"kind of context", special_context, false},
        {"event type", types::open_url, true},
        {"any other type", sType("ef_payload"), true},
    };
    lxEventFactory factory;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<sElement> made(factory.create_element(c.type));
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->get_type() == c.type);
        EXPECT_EQ(dynamic_cast<lxEvent*>(made.get()) != nullptr, c.is_event);
        // With a document active, being stamped and being an lxEvent go together in every case.
        EXPECT_EQ(made->has_value(keys::stamp, 1), c.is_event);
    }
}

// An activation event as a shortcut keeps it: type, texts, a context chain, a meta link.
class StoredEvent : public ::testing::Test
{
protected:
    StoredEvent()
    {
        set(&event, keys::description, "Invoices");
        set(&event, keys::stamp, sValue(1L));
        event.set_post_fallback(&meta);
        set(outer, keys::id, "F1");
        set(inner, keys::id, "P1");
        EXPECT_EQ(outer->insert(inner), 0);
        EXPECT_EQ(event.insert(outer), 0);
        // A link on the innermost level, so that the test can tell whether copying carries such
        // links all the way down.
        inner->set_post_fallback(&context_meta);
    }

    // Both link targets are declared before `event` and therefore outlive the tree that points to
    // them.
    sElement meta{sType("ev_meta")};
    sElement context_meta{sType("ev_context_meta")};
    sElement event{types::open_erp_session_event};
    sElement* outer = new sElement(types::context);
    sElement* inner = new sElement(types::context);
};

TEST_F(StoredEvent, CreateFromCopiesTheSubtreeAndKeepsTheMetaLinks)
{
    ActiveDocument active(9);
    std::unique_ptr<sElement> copy(lxEvent::create_from(&event));

    auto* as_event = dynamic_cast<lxEvent*>(copy.get());
    ASSERT_NE(as_event, nullptr);
    EXPECT_EQ(copy->get_parent(), nullptr);
    EXPECT_TRUE(copy->get_type() == types::open_erp_session_event);
    EXPECT_EQ(text(copy.get(), keys::description), "Invoices");
    EXPECT_EQ(text(copy.get(), keys::stamp), "1"); // the stored stamp is copied over the new one
    // The link is shared, not copied: the new event points to the very same meta element.
    EXPECT_EQ(copy->get_post_fallback(), &meta);

    const sElement* level = copy->get_member(types::context);
    ASSERT_NE(level, nullptr);
    // The levels below are new elements as well, so deleting the copy leaves the stored event
    // whole.
    EXPECT_NE(level, outer);
    EXPECT_EQ(dynamic_cast<const lxEvent*>(level), nullptr);
    // A document is active, but a context level takes no stamp from it, and the source level had
    // none to copy.
    EXPECT_FALSE(level->has_value(keys::stamp, 1));
    EXPECT_EQ(text(level, keys::id), "F1");
    ASSERT_EQ(level->get_n_members(), 1);
    EXPECT_EQ(text(level->get_member(0), keys::id), "P1");
    EXPECT_EQ(level->get_member(0)->get_post_fallback(), &context_meta);
    EXPECT_EQ(event.get_n_members(), 1); // the original keeps its tree
}

TEST_F(StoredEvent, CreateFromAnUnstampedElementStampsTheCopyWithTheActiveDocument)
{
    // Without a stored stamp nothing replaces the one that the new event gave itself, so the 9
    // stays.
    ASSERT_EQ(event.remove_value(keys::stamp), 0);
    ActiveDocument active(9);
    std::unique_ptr<sElement> copy(lxEvent::create_from(&event));
    EXPECT_EQ(text(copy.get(), keys::stamp), "9");
    EXPECT_EQ(lxEvent::create_from(nullptr), nullptr);
}

TEST_F(StoredEvent, CreateFromAnInnerElementCopiesOnlyItsSubtree)
{
    // `outer` sits inside the event, but its copy starts a tree of its own: no parent, and just
    // the one level P1 below it.
    std::unique_ptr<sElement> copy(lxEvent::create_from(outer));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_parent(), nullptr);
    EXPECT_TRUE(copy->get_type() == types::context);
    EXPECT_EQ(copy->get_n_members(), 1);
}

} // namespace
