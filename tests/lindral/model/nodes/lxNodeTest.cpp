#include "TreeControlRecorder.h"

#include <model/nodes/cTree.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxNodeSynchronizer.h>

#include <model/bus/EventBus.h>
#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/places/lxPlace.h>

#include <kesto/sWritableContext.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

void set(sAttributes* a, const sKey& key, const sValue& value)
{
    static_cast<void>(a->set_value(key, value));
}

std::string text(const sAttributes* a, const sKey& key)
{
    return a->get_value(key).get_string();
}

// Counts loads, as the browser objects load their children on expand.
class Loading : public CoreObject
{
public:
    int expand() override
    {
        ++expands;
        return CoreObject::expand();
    }
    int expands = 0;
};

class EventLog : public sSubscriber
{
public:
    explicit EventLog(sPublisher* at) { subscribe(sType(), at); }
    void process(sEvent& event) override
    {
        types.push_back(static_cast<const char*>(event.getType()));
        descriptions.push_back(text(&event, keys::description));
        with_context.push_back(event.get_member(types::context) != nullptr);
    }
    std::vector<std::string> types, descriptions;
    std::vector<bool> with_context;
};

lxNode* add(sElement* parent, const sType& type, const char* description)
{
    auto* node = new lxNode();
    node->set_type(type);
    set(node, keys::description, description);
    node->sync_in();
    EXPECT_EQ(parent->insert(node), 0);
    return node;
}

TEST(lxNodeTest, StateGoesIntoTheAttributesAndComesBack)
{
    TreeControlRecorder control;
    cTree tree;
    lxNode* node = add(tree.get_root(), types::lx_node, "Orders");
    tree.set_control(&control);
    node->sync_in();
    EXPECT_EQ(node->get_text(), "Orders");
    EXPECT_FALSE(node->is_expanded());

    node->set_text("Orders (renamed)");
    node->expand();
    tree.select_node(node);
    node->sync_out();

    lxNode copy;
    for (const sKey& key : {keys::description, keys::expanded, keys::selected})
        set(&copy, key, node->get_value(key));
    copy.sync_in();
    EXPECT_EQ(copy.get_text(), "Orders (renamed)");
    EXPECT_TRUE(copy.is_expanded());
    EXPECT_EQ(text(node, keys::selected), "1");
}

TEST(lxNodeTest, WritingLeavesTemporaryNodesOut)
{
    lxNode root;
    root.set_type(types::user_node);
    lxNode* kept = add(&root, types::process_node, "kept");
    lxNode* temporary = add(&root, types::help_node, "temporary");
    set(temporary, keys::temporary_object, "1");
    add(temporary, types::url_node, "below the temporary one");
    add(kept, types::url_node, "below a kept one");

    std::ostringstream out;
    sWritableContext context(out);
    root.write(context);
    const std::string written = out.str();
    EXPECT_NE(written.find("kept"), std::string::npos);
    EXPECT_NE(written.find("below a kept one"), std::string::npos);
    EXPECT_EQ(written.find("temporary"), std::string::npos) << written;
    EXPECT_EQ(written.find("help_node"), std::string::npos) << written;
}

TEST(lxNodeTest, SynchronizerStoresTheStateOfNodesThatAreNotTemporary)
{
    lxNode root;
    lxNode* plain = add(&root, types::process_node, "");
    lxNode* temporary = add(&root, types::help_node, "");
    set(temporary, keys::temporary_object, "1");
    plain->set_text("P");
    temporary->set_text("T");
    lxNodeSynchronizer sync;
    root.apply_and_recurse(sync);
    EXPECT_EQ(text(plain, keys::description), "P");
    EXPECT_EQ(text(temporary, keys::description), "");
    EXPECT_EQ(text(&root, keys::expanded), "0");
}

// A node bound to a lazily loading object, shown in a recording control.
class BoundNode : public ::testing::Test
{
protected:
    BoundNode()
    {
        object->set_type(types::process);
        set(object, keys::id, "P1");
        set(object, keys::description, "Order to cash");
        set(object, keys::activation_event_type, "view_process");
        EXPECT_EQ(container.insert(object), 0);
        node->set_core_object(object);
        tree.set_control(&control);
    }

    TreeControlRecorder control;
    CoreObject container;
    Loading* object = new Loading();
    cTree tree;
    lxNode* node = add(tree.get_root(), types::process_node, "");
};

TEST_F(BoundNode, ExpandingLoadsTheObjectThenPublishes)
{
    EventLog events(node);
    node->expand();
    EXPECT_EQ(object->expands, 1);
    EXPECT_TRUE(object->is_loaded());
    EXPECT_TRUE(node->is_visible());
    EXPECT_EQ(events.types,
              (std::vector<std::string>{"node_expanding_event", "node_expanded_event"}));
}

TEST_F(BoundNode, ExpandingHidesTheNodeOfAFilteredFilterableObject)
{
    const struct
    {
        const char* filterable;
        const char* filtered;
        bool visible;
    } cases[] = {{"1", "1", false}, {"1", "0", true}, {"0", "1", true}, {"", "1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filterable) + "/" + c.filtered);
        cTreeNode::set_visible(node, true);
        set(object, sKey("filterable"), c.filterable);
        set(object, keys::filtered, c.filtered);
        node->on_expanding();
        EXPECT_EQ(node->is_visible(), c.visible);
        EXPECT_EQ(node->get_item() != nullptr, c.visible);
    }
}

TEST_F(BoundNode, ActivatingPublishesTheObjectsActivationEventFromTheNode)
{
    EventLog at_node(node);
    EventLog at_object(object);
    node->open();
    EXPECT_EQ(at_node.types, std::vector<std::string>{"view_process"});
    EXPECT_EQ(at_node.descriptions, std::vector<std::string>{"Order to cash"});
    EXPECT_EQ(at_node.with_context, std::vector<bool>{true});
    EXPECT_TRUE(at_object.types.empty());

    std::unique_ptr<sElement> element(node->make_activation_element());
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->get_type() == types::view_process);

    lxNode plain;
    EXPECT_EQ(plain.make_activation_element(), nullptr);
    EventLog at_plain(&plain);
    plain.activate();
    EXPECT_TRUE(at_plain.types.empty());
}

TEST_F(BoundNode, SelectionTellsTheObjectAndSelectsTheNode)
{
    EventLog events(node);
    EXPECT_TRUE(node->on_sel_changed(nullptr));
    EXPECT_EQ(tree.get_selected_node(), node);
    EXPECT_EQ(events.types, std::vector<std::string>{"node_selected_event"});
}

TEST_F(BoundNode, CopiesIdentityAndTheValuesItsObjectsTemporaryEntriesLink)
{
    sElement meta;
    auto* entry = new sElement(types::url);
    set(entry, keys::temporary_object, "1");
    set(entry, keys::link_name, "url");
    ASSERT_EQ(meta.insert(entry), 0);
    auto* other = new sElement(types::role);
    set(other, keys::link_name, "role.id");
    ASSERT_EQ(meta.insert(other), 0);
    object->set_post_fallback(&meta);
    set(object, keys::url, "http://x");
    set(object, keys::role_id, "R1");

    node->copy_from_core_object();
    EXPECT_EQ(text(node, keys::description), "Order to cash");
    EXPECT_EQ(text(node, keys::id), "P1");
    EXPECT_EQ(text(node, keys::url), "http://x");
    EXPECT_FALSE(node->has_value(keys::role_id, 0));
}

TEST(lxNodeTest, TemporaryNodesGoFirstAndOnlyUnderNodesThatAreNotTemporary)
{
    sElement meta;
    for (const sType& type : {types::help_node, types::url_node}) {
        auto* entry = new sElement(type);
        set(entry, keys::temporary_object, "1");
        ASSERT_EQ(meta.insert(entry), 0);
    }
    ASSERT_EQ(meta.insert(new sElement(types::role_node)), 0);

    lxNode node;
    node.set_post_fallback(&meta);
    add(&node, types::process_node, "existing");
    node.insert_temp_nodes();
    node.insert_temp_nodes(); // nothing twice
    ASSERT_EQ(node.get_n_members(), 3);
    EXPECT_TRUE(node.get_member(0)->get_type() == types::url_node);
    EXPECT_TRUE(node.get_member(1)->get_type() == types::help_node);
    auto* made = dynamic_cast<lxNode*>(node.get_member(0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_post_fallback(), meta.get_member(1));
    EXPECT_TRUE(made->is_temporary());

    // A temporary node inserts none of its own, even where its meta element declares some.
    set(made, keys::temporary_object, "1");
    made->set_post_fallback(&meta);
    made->insert_temp_nodes();
    EXPECT_EQ(made->get_n_members(), 0);
}

TEST(lxNodeTest, EndNodeAndImagesComeFromTheAttributes)
{
    TreeControlRecorder control;
    cTree tree;
    tree.set_control(&control);
    lxNode* node = add(tree.get_root(), types::process_node, "p");
    EXPECT_FALSE(node->is_end_node());
    set(node, keys::is_end_node, "1");
    EXPECT_TRUE(node->is_end_node());

    set(node, keys::bitmap, "process.bmp");
    node->update_item(nullptr, 0);
    const std::string want = lxPlace("process.bmp", "bitmap").get_path();
    ASSERT_FALSE(want.empty());
    for (int state = 0; state < cTreeNode::image_states; ++state)
        EXPECT_EQ(node->get_image(state), want);
    EXPECT_EQ(control.images, std::vector<std::string>{want});
}

} // namespace
