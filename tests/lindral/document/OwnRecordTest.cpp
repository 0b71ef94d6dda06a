// Controllers and core objects of one document record while another document is active: they
// work on, and stamp with, their own record.
#include <support/ObjectCoreTestKit.h>

#include <model/bus/Vocabulary.h>
#include <model/bus/sSubscriber.h>
#include <model/core/CoreObject.h>
#include <model/core/ObjectContainer.h>
#include <model/core/lxEvent.h>
#include <document/erpController.h>
#include <document/erpObject.h>
#include <document/userController.h>
#include <document/userObject.h>
#include <model/nodes/lxTree.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace core_test;

// Keeps the stamp of every event of the type it hears, from any publisher.
class StampRecorder : public sSubscriber
{
public:
    explicit StampRecorder(const sType& type) { subscribe(type, nullptr); }
    void process(sEvent& event) override
    {
        // Only the stamp is kept, as a number, so the length of the list also tells how many
        // events were heard.
        stamps.push_back(event.get_value(keys::stamp).get_long());
    }
    std::vector<long> stamps;
};

// Record 1 does the work while record 0 is the active one, so code that falls back on the active
// document gives a different pointer and a different stamp. `asked` logs the record of each link
// request, in order.
class OwnRecordTest : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        ObjectCore::frame_link().install(&frame);
        mine = open_record(1);
        shown = open_record(0);
        ASSERT_NE(mine, nullptr);
        ASSERT_NE(shown, nullptr);
        // Document 0 is shown and active while record 1 works.
        frame.active_child = doc(0);
        ASSERT_EQ(core().activate_document(doc(0)), shown);
        // The finder logs the record it is given and returns null: a request leaves a trace, but
        // no link is handed back.
        erpObject::link_finder().install([this](OC_Document* record) {
            asked.push_back(record);
            return nullptr;
        });
    }
    void TearDown() override
    {
        // The finder is reached through a static call and its lambda holds `this`, so it is
        // emptied while the fixture still exists; a later request would otherwise write to a
        // destroyed `asked`.
        erpObject::link_finder().install({});
        CoreFixture::TearDown();
    }
    Frame frame;
    lxTree tree;
    OC_Document* mine = nullptr;  // owned by the core
    OC_Document* shown = nullptr; // owned by the core
    std::vector<OC_Document*> asked;
};

TEST_F(OwnRecordTest, ErpControllerAsksForTheLinkOfItsOwnRecord)
{
    erpController controller(&tree, mine);
    const struct
    {
        const sType* type;
        const char* key;
        const char* value;
    } cases[] = {
        {&types::open_erp_shortcut_event, "argument", "S1"},
        {&types::insert_user_children_event, "user.startup.options", "MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<const char*>(*c.type));
        asked.clear();
        sPublisher from;
        lxEvent event(*c.type);
        mine->stamp(&event);
        static_cast<void>(event.set_value(sKey(c.key), sValue(c.value)));
        from.publish(event);
        // Comparing whole lists demands exactly one request, made for record 1; a second one, or
        // one for record 0, fails.
        EXPECT_EQ(asked, std::vector<OC_Document*>{mine});
        // The shown document's events are not this controller's.
        asked.clear();
        // Same type and value as before but without record 1's stamp, so the stamp alone accounts
        // for the different outcome.
        lxEvent other(*c.type);
        static_cast<void>(other.set_value(sKey(c.key), sValue(c.value)));
        from.publish(other);
        EXPECT_TRUE(asked.empty());
    }
}

TEST_F(OwnRecordTest, ControllersMadeForARecordCarryItsStamp)
{
    erpController erp(&tree, mine);
    userController user(&tree, mine);
    lxEvent event(types::open_user);
    mine->stamp(&event);
    EXPECT_TRUE(erp.is_same_document(&event));
    EXPECT_TRUE(user.is_same_document(&event));
    lxEvent shown_event(types::open_user);
    EXPECT_FALSE(erp.is_same_document(&shown_event));
    EXPECT_FALSE(user.is_same_document(&shown_event));
}

TEST_F(OwnRecordTest, CoreObjectsStampTheirEventsWithTheirOwnRecord)
{
    const sType activation("own_record_test_activation_event");
    // The recorders subscribe before the objects publish, and they take events from any publisher,
    // so a stray event of these types would show up as an extra stamp.
    StampRecorder by_type(types::synchronize_nodes_event);
    StampRecorder activations(activation);
    StampRecorder user_children(types::insert_user_children_event);

    auto* object = new CoreObject();
    ASSERT_EQ(mine->get_container()->insert(object), 0);
    // publish_activation_event() is given no type; the object's own value names it, here one that
    // nothing else in this test publishes.
    static_cast<void>(object->set_value(keys::activation_event_type,
                                        sValue(static_cast<const char*>(activation))));
    auto* user = new userObject();
    ASSERT_EQ(mine->get_container()->insert(user), 0);

    object->publish_event(types::synchronize_nodes_event);
    object->publish_activation_event();
    static_cast<void>(user->expand());

    const long own = mine->get_identity();
    // With equal identities the checks below would pass even for events stamped with the active
    // record.
    ASSERT_NE(own, shown->get_identity());
    // The user's expansion publishes a synchronisation of its own after the first.
    EXPECT_EQ(by_type.stamps, (std::vector<long>{own, own}));
    EXPECT_EQ(activations.stamps, std::vector<long>{own});
    EXPECT_EQ(user_children.stamps, std::vector<long>{own});
}

} // namespace
