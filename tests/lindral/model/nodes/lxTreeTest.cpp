#include "TreeControlRecorder.h"

#include <model/nodes/lxNode.h>
#include <model/nodes/lxTree.h>

#include <model/bus/EventBus.h>
#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

void set(sAttributes* a, const sKey& key, const sValue& value)
{
    static_cast<void>(a->set_value(key, value));
}

sElement* add(sElement* parent, const sType& type, const char* description, const char* id = "")
{
    auto* e = new sElement(type);
    set(e, keys::description, description);
    if (*id)
        set(e, keys::id, id);
    EXPECT_EQ(parent->insert(e), 0);
    return e;
}

class EventNames : public sSubscriber
{
public:
    explicit EventNames(sPublisher* at) { subscribe(sType(), at); }
    void process(sEvent& event) override
    {
        names.push_back(static_cast<const char*>(event.getType()));
    }
    std::vector<std::string> names;
};

TEST(lxTreeTest, LoadBuildsLinkedNodesFromTheDescriptionAndShowsThem)
{
    // The metamodel's node definitions, on which the tree's root falls back.
    sElement defs;
    sElement* user_def = add(&defs, types::user_node, "");
    sElement* folder_def = add(user_def, types::pxb_folder_node, "");
    set(folder_def, keys::bitmap, "folder.bmp");

    sElement description(types::user_node);
    set(&description, keys::description, "Me");
    sElement* folder = add(&description, types::pxb_folder_node, "Processes");
    set(folder, keys::expanded, "1");
    add(folder, types::pxb_folder_node, "Sales");

    TreeControlRecorder control;
    lxTree tree;
    tree.set_control(&control);
    tree.get_root()->set_post_fallback(&defs);
    EventNames events(&tree);
    tree.load(&description);

    EXPECT_EQ(control.shape(), "Me[Processes[Sales]]");
    EXPECT_EQ(events.names, std::vector<std::string>{"synchronize_core_event"});
    auto* user = dynamic_cast<lxNode*>(tree.get_root()->get_member(0));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->get_post_fallback(), user_def);
    auto* processes = dynamic_cast<lxNode*>(user->get_member(0));
    ASSERT_NE(processes, nullptr);
    EXPECT_TRUE(processes->is_expanded());
    EXPECT_EQ(processes->get_post_fallback(), folder_def);
    // The folder inside the folder shares its definition.
    EXPECT_EQ(processes->get_member(0)->get_post_fallback(), folder_def);
    EXPECT_EQ(description.get_n_members(), 1); // the description stays as it was
}

// Counts loads; the objects' children exist from the start here.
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

TEST(lxTreeTest, FindNodeByPathWalksDownByNodeTypeAndIdLoadingOnTheWay)
{
    CoreObject container;
    auto* folder_object = new Loading();
    ASSERT_EQ(container.insert(folder_object), 0);

    lxTree tree;
    auto* folder = new lxNode();
    folder->set_type(types::pxb_folder_node);
    set(folder, keys::id, "F1");
    folder->set_core_object(folder_object);
    ASSERT_EQ(tree.get_root()->insert(folder), 0);
    auto node = [folder](const char* id) {
        auto* n = new lxNode();
        n->set_type(types::process_node);
        set(n, keys::id, id);
        EXPECT_EQ(folder->insert(n), 0);
        return n;
    };
    lxNode* process = node("P1");
    node("P2");

    auto chain = [](const char* folder_id, const char* process_id) {
        auto outer = std::make_unique<sElement>(types::context);
        set(outer.get(), keys::type, "pxb_folder");
        set(outer.get(), keys::node_type, "pxb_folder_node");
        set(outer.get(), keys::id, folder_id);
        if (process_id) {
            auto* inner = new sElement(types::context);
            set(inner, keys::type, "process");
            set(inner, keys::node_type, "process_node");
            set(inner, keys::id, process_id);
            EXPECT_EQ(outer->insert(inner), 0);
        }
        return outer;
    };
    const struct
    {
        const char* label;
        std::unique_ptr<sElement> path;
        sElement* want;
    } cases[] = {
        {"two levels", chain("F1", "P1"), process},
        {"one level", chain("F1", nullptr), folder},
        {"second level missing", chain("F1", "P9"), nullptr},
        {"first level missing", chain("F9", "P1"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(tree.find_node_by_path(c.path.get()), c.want);
    }
    EXPECT_EQ(folder_object->expands, 2); // once per walk that went below the folder
    EXPECT_EQ(tree.find_node_by_path(nullptr), nullptr);
}

} // namespace
