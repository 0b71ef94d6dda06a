// The user and ERP controllers with a work tree whose paths lead nowhere: "open_user" tells the
// user, an ERP open event is ignored.
#include <support/ObjectCoreTestKit.h>

#include <model/bus/Vocabulary.h>
#include <model/core/lxEvent.h>
#include <document/erpController.h>
#include <document/userController.h>
#include <model/nodes/lxTree.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace core_test;

// The tree stays empty throughout, so a path carried by an event cannot lead to a node in it.
class userControllerTest : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        frame.active_child = doc(0);
        ObjectCore::frame_link().install(&frame);
        ASSERT_NE(open_record(0), nullptr);
    }
    // Builds an event whose context holds a single level with a node type and an id, the path a
    // controller looks up in the tree. Each insert hands the new element to its parent, so nothing
    // is deleted here.
    void publish_with_path(const sType& type, const char* node_type, const char* id)
    {
        // This publisher lives only for the call, so a controller hears it by the event's type and
        // not by knowing the sender.
        sPublisher from;
        lxEvent event(type);
        auto* context = new sElement(types::context);
        auto* level = new sElement(types::context);
        static_cast<void>(level->set_value(keys::node_type, sValue(node_type)));
        static_cast<void>(level->set_value(keys::id, sValue(id)));
        static_cast<void>(context->insert(level));
        static_cast<void>(event.insert(context));
        from.publish(event);
    }
    Frame frame;
    lxTree tree;
};

TEST_F(userControllerTest, OpenUserWithoutItsNodeTellsTheItemIsGone)
{
    userController controller(&tree);
    // Exactly one notice is expected, so the controller must report the missing node once.
    publish_with_path(types::open_user, "user_node", "jdoe");
    EXPECT_EQ(notices, std::vector<std::string>{"This tree item no longer exists."});
}

TEST_F(userControllerTest, ErpOpenEventWithoutAnErpNodeIsIgnored)
{
    erpController controller(&tree);
    publish_with_path(types::open_erp_session_event, "erp_session_node", "S1");
    EXPECT_TRUE(notices.empty());
    // Besides giving no notice, the ignored event must leave the tree without a selection.
    EXPECT_EQ(tree.get_selected_node(), nullptr);
}

} // namespace
