// The ERP controller of a document against the stand-in: the ERP root built from the start-up
// options and menu, sessions started from shortcuts, a failed start told to the user.
#include <support/BackendStandinFixture.h>
#include <support/RecordFakes.h>
#include <support/TevoTestKit.h>

#include <backend/Tevo5Link.h>
#include <backend/lxLinkHost.h>
#include <backend/lxLink_ERP.h>
#include <model/bus/Vocabulary.h>
#include <model/core/ObjectContainer.h>
#include <model/core/lxEvent.h>
#include <document/DocumentLinks.h>
#include <document/FrameLink.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <document/erpController.h>
#include <document/erpObject.h>
#include <document/userObject.h>
#include <model/status/UserNotice.h>
#include <model/nodes/cTreeNode.h>
#include <model/nodes/lxTree.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Gives the ERP link a Tevo5Link, and only a result of 0 from its connect counts as success. The
// ERP menu is reported available even after a call that sets it unavailable.
class Host : public lxLinkHost
{
public:
    bool connect_back_end() override { return link.connect("Tevo.Application") == 0; }
    TevoLink* get_tevo_link() override { return &link; }
    bool is_erp_menu_unavailable() const override { return false; }
    void set_erp_menu_unavailable(bool) override {}
    std::string get_user_startup() override { return {}; }
    Tevo5Link link;
};

using Answers = record_test::CompanySevenAnswers;

using record_test::some_document;
using Frame = record_test::QuietFrame;

// A sibling of the ERP root with an order number of its own.
class Ordered : public CoreObject
{
public:
    explicit Ordered(int n) { order = n; }
};

// A context chain as the tree writes one, from its first level down: each level's node type
// and id, each level the only member of the one above. The caller owns the first level.
sElement* context_chain(const std::vector<std::pair<const char*, sValue>>& levels)
{
    // first stays at the head while above moves down one level a pass. For the levels user_node
    // and erp_root_node the result is the user_node context with the erp_root_node context as its
    // member; an empty list gives null.
    sElement* first = nullptr;
    sElement* above = nullptr;
    for (const auto& [node_type, id] : levels) {
        auto* level = new sElement(types::context);
        static_cast<void>(level->set_value(keys::node_type, sValue(node_type)));
        static_cast<void>(level->set_value(keys::id, id));
        if (above)
            EXPECT_EQ(above->insert(level), 0);
        else
            first = level;
        above = level;
    }
    return first;
}

// Joins one record, one ERP link and one controller through services reached by static functions.
// Those services point at members of the fixture, so what SetUp() installs has to be withdrawn in
// TearDown().
class erpControllerTest : public BackendStandinFixture
{
protected:
    void SetUp() override
    {
        BackendStandinFixture::SetUp();
        setting = std::make_unique<LinkSetting>(top);
        notice_target().install([this](const std::string& t) { notices.push_back(t); });
        install();
        erp.set_host(&host);
        // Whatever document an ERP object belongs to, it gets this one link, so its calls go
        // through the host set above.
        erpObject::link_finder().install([this](OC_Document*) { return &erp; });
        ObjectCore::frame_link().install(&frame);
        record = ObjectCore::instance().create_document(some_document());
        ASSERT_NE(record, nullptr);
        record->set_links(&answers);
        controller = std::make_unique<erpController>(nullptr);
        // The menu code is this text less its last character: M100X gives M100, the name of the
        // menu file below.
        fixture("startup_menu.txt", "M100X");
        fixture("menus/M100.xml", "<MENU><MENU CODE=\"A1\" DESCRIPTION=\"Sales\"/></MENU>");
        fixture("refused_sessions.txt", "BAD\n");
    }
    void TearDown() override
    {
        // The controller goes first, while the core and the services still exist. The record goes
        // with the core next, and only then are the services emptied that lead to members of this
        // object.
        controller.reset();
        ObjectCore::release();
        ObjectCore::frame_link().install(nullptr);
        erpObject::link_finder().install({});
        notice_target().install({});
        setting.reset();
        BackendStandinFixture::TearDown();
    }
    void fixture(const std::string& name, const std::string& text) const
    {
        write_fixture(lxLink_ERP::library, name, text);
    }
    userObject* new_user(const char* options)
    {
        // Each call adds one more user, owned by the record's container, but the options are kept
        // once for the whole record, so the latest call decides what a later expand() builds.
        auto* user = new userObject();
        EXPECT_EQ(record->get_container()->insert(user), 0);
        sElement* s = record->get_settings(types::sct, {types::general, types::user_startup_options});
        static_cast<void>(s->set_value(keys::user_startup_options, sValue(options)));
        return user;
    }
    std::vector<std::string> texts() const { return call_texts(lxLink_ERP::library); }
    // Grants the ERP menus, shows the record's nodes in the tree and finds there the user's node
    // and the ERP root.
    void show_erp_root(lxTree& tree, cTreeNode*& user, cTreeNode*& erp_root)
    {
        // The options have to be in the settings before the tree is attached, because attaching is
        // what builds the user's children.
        sElement* s =
            record->get_settings(types::sct, {types::general, types::user_startup_options});
        static_cast<void>(s->set_value(keys::user_startup_options, sValue("MB")));
        // The record stays bound to the tree, so a test that passes a local one attaches null
        // before it returns.
        record->attach_tree(&tree);
        user = dynamic_cast<cTreeNode*>(record->get_user_node());
        erp_root = dynamic_cast<cTreeNode*>(record->get_erp_root());
        // A failed ASSERT leaves only this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_NE(user, nullptr);
        ASSERT_NE(erp_root, nullptr);
    }
    void shortcut(const char* argument, const sValue* do_not_launch)
    {
        // The publisher is a plain one and the event is not stamped, so the controller has to work
        // from the argument. A null do_not_launch leaves the key out altogether, which is a
        // different case from an empty text.
        sPublisher from;
        lxEvent event(types::open_erp_shortcut_event);
        static_cast<void>(event.set_value(sKey("argument"), sValue(argument)));
        if (do_not_launch)
            static_cast<void>(event.set_value(sKey("do_not_launch"), *do_not_launch));
        from.publish(event);
    }
    std::unique_ptr<LinkSetting> setting;
    Host host;
    Frame frame;
    Answers answers;
    // Declared after host, so it is destroyed before the host it was given.
    lxLink_ERP erp;
    OC_Document* record = nullptr; // owned by the core
    std::unique_ptr<erpController> controller;
    std::vector<std::string> notices;
};

TEST_F(erpControllerTest, StartupOptionsWithMBBuildTheErpRoot)
{
    const struct
    {
        const char* options;
        // Whether a root is expected: MB has to be in upper case and may stand in a list with
        // others, as in PB;MB.
        bool root;
    } cases[] = {{"MB", true}, {"PB", false}, {"mb", false}, {"PB;MB", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        userObject* user = new_user(c.options);
        static_cast<void>(user->expand());
        sElement* root = user->get_member(types::erp_root);
        ASSERT_EQ(root != nullptr, c.root);
        if (root) {
            EXPECT_NE(dynamic_cast<erpObject*>(root), nullptr);
            EXPECT_EQ(root->get_value(keys::id).get_string(), std::string("M100"));
            EXPECT_EQ(root->get_value(keys::description).get_string(), std::string("TevoERP"));
            EXPECT_EQ(root->get_value(keys::activity_code).get_string(), std::string("M100"));
            EXPECT_EQ(root->get_value(keys::server_object).get_long(), 1);
        }
    }
    const std::string folder = record->get_cache_directory(keys::erp_nodes_directory);
    const std::vector<std::string> texts_seen = texts();
    ASSERT_FALSE(texts_seen.empty());
    // The start-up menu is asked for first because its answer supplies the menu code in the second
    // call.
    EXPECT_EQ(texts_seen[0], "getStartupMenu()");
    EXPECT_EQ(texts_seen[1], "getMenuDataFile(\"M100\",1, \"" + folder + "\", \"M100.txt\")");
    EXPECT_TRUE(std::filesystem::exists(folder + "/M100.txt"));
}

TEST_F(erpControllerTest, AOneCharacterStartupMenuGivesAnEmptyMenuCode)
{
    // Taking the last character off a text of one leaves an empty code. The root is still built
    // and the menu still asked for, with .txt as the file name.
    fixture("startup_menu.txt", "X");
    userObject* user = new_user("MB");
    static_cast<void>(user->expand());
    sElement* root = user->get_member(types::erp_root);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->get_value(keys::id).get_string(), std::string(""));
    const std::string folder = record->get_cache_directory(keys::erp_nodes_directory);
    const std::vector<std::string> texts_seen = texts();
    ASSERT_EQ(texts_seen.size(), 2u);
    EXPECT_EQ(texts_seen[0], "getStartupMenu()");
    EXPECT_EQ(texts_seen[1], "getMenuDataFile(\"\",1, \"" + folder + "\", \".txt\")");
}

TEST_F(erpControllerTest, RootGoesBeforeLaterOrdersAndASecondInsertChangesNothing)
{
    userObject* user = new_user("MB");
    // The root has order 0, so siblings at -1 and 1 put it at index 1. Both go in before expand(),
    // so the root has to find its place between them and is not merely appended.
    ASSERT_EQ(user->insert(new Ordered(-1)), 0);
    ASSERT_EQ(user->insert(new Ordered(1)), 0);
    static_cast<void>(user->expand());
    ASSERT_EQ(user->get_n_members(), 3);
    lxEvent again(types::insert_user_children_event);
    static_cast<void>(again.set_value(keys::user_startup_options, sValue("MB")));
    user->publish(again);
    EXPECT_EQ(user->get_n_members(), 3);
    // Between the orders -1 and 1; it expands from the menu file the back end wrote.
    auto* root = dynamic_cast<erpObject*>(user->get_member(1));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->expand(), 1);
    EXPECT_EQ(root->get_member(0)->get_value(keys::description).get_string(),
              std::string("Sales"));
}

TEST_F(erpControllerTest, OpeningAnErpObjectExpandsEachNodeOfItsPathFromTheFirstLevel)
{
    lxTree tree;
    cTreeNode* user = nullptr;
    cTreeNode* erp_root = nullptr;
    ASSERT_NO_FATAL_FAILURE(show_erp_root(tree, user, erp_root));
    user->collapse();
    ASSERT_FALSE(erp_root->is_expanded());

    // The path from the tree's root: the user's node, then the ERP root.
    lxEvent event(types::open_erp_event);
    ASSERT_EQ(event.insert(context_chain({{"user_node", user->get_value(keys::id)},
                                          {"erp_root_node", erp_root->get_value(keys::id)}})),
              0);
    record->stamp(&event);
    record->publish(event);
    // Each node above the object is expanded on the way down; the object itself is shown.
    EXPECT_TRUE(user->is_expanded());
    EXPECT_EQ(tree.get_selected_node(), erp_root);
    record->attach_tree(nullptr);
}

TEST_F(erpControllerTest, ASessionOpenedFromAListRowStartsWithoutTouchingTheTree)
{
    // Has to replace the menu of SetUp() before the root is expanded, since a loaded menu is not
    // read from its file again.
    fixture("menus/M100.xml", "<MENU><SESSION CODE=\"S1\" DESCRIPTION=\"Orders\"/></MENU>");
    lxTree tree;
    cTreeNode* user = nullptr;
    cTreeNode* erp_root = nullptr;
    ASSERT_NO_FATAL_FAILURE(show_erp_root(tree, user, erp_root));
    static_cast<void>(erp_root->expand());
    auto* session = dynamic_cast<cTreeNode*>(erp_root->get_member(types::erp_session_node));
    ASSERT_NE(session, nullptr);
    // The expansion was needed to create the session's node. Both nodes are closed again so that
    // any opening caused by the events below shows.
    erp_root->collapse();
    user->collapse();
    ASSERT_FALSE(user->is_expanded());
    ASSERT_EQ(tree.get_selected_node(), nullptr);

    // The path from the tree's root: the user's node, the ERP root, the session.
    const auto path = [&] {
        // Builds a new chain for each event, because the event owns the one inserted into it.
        return context_chain({{"user_node", user->get_value(keys::id)},
                              {"erp_root_node", erp_root->get_value(keys::id)},
                              {"erp_session_node", sValue("S1")}});
    };
    sPublisher row;
    // Only row counts as a list row, compared by address. The function refers to a local, so it is
    // taken out again before the test ends.
    erpController::list_row_test().install([&row](sPublisher* p) { return p == &row; });
    const std::size_t before = texts().size();
    lxEvent from_row(types::open_erp_session_event);
    ASSERT_EQ(from_row.insert(path()), 0);
    record->stamp(&from_row);
    row.publish(from_row);
    const std::vector<std::string> all = texts();
    EXPECT_EQ(std::vector<std::string>(all.begin() + long(before), all.end()),
              std::vector<std::string>{"startSession(\"S1\",7)"});
    EXPECT_FALSE(user->is_expanded());
    EXPECT_EQ(tree.get_selected_node(), nullptr);

    // The same event from the tree opens the path and selects the session as well.
    sPublisher elsewhere;
    lxEvent from_tree(types::open_erp_session_event);
    ASSERT_EQ(from_tree.insert(path()), 0);
    record->stamp(&from_tree);
    elsewhere.publish(from_tree);
    // One call more: the session is started from the tree too, not only shown.
    EXPECT_EQ(texts().size(), all.size() + 1);
    EXPECT_TRUE(user->is_expanded());
    EXPECT_EQ(tree.get_selected_node(), session);
    erpController::list_row_test().install({});
    record->attach_tree(nullptr);
}

TEST_F(erpControllerTest, ShortcutStartsTheSessionUnlessDoNotLaunch)
{
    // A shortcut's event comes back from the settings file, where every value is a text.
    const struct
    {
        const char* name;
        // Null leaves the key out; the other values are made for the table and deleted at the end
        // of their pass.
        const sValue* do_not_launch;
        // Only 1 holds the session back, as a number or as a text. A 0, a 2, an empty text,
        // another word or no value at all lets it start.
        bool starts;
    } cases[] = {
        {"text 1", new sValue("1"), false},   {"text 0", new sValue("0"), true},
        {"absent", nullptr, true},            {"number 1", new sValue(1L), false},
        {"number 0", new sValue(0L), true},   {"text 2", new sValue("2"), true},
        {"empty text", new sValue(""), true}, {"other text", new sValue("yes"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = texts().size();
        shortcut("S1", c.do_not_launch);
        const std::vector<std::string> all = texts();
        EXPECT_EQ(std::vector<std::string>(all.begin() + long(before), all.end()), c.starts ? std::vector<std::string>{"startSession(\"S1\",7)"}
                                    : std::vector<std::string>{});
        delete c.do_not_launch;
    }
    EXPECT_TRUE(notices.empty());
}

TEST_F(erpControllerTest, FailedStartShowsTheMessageWithTheCode)
{
    // BAD is in the refused list of SetUp(). With do_not_launch left out the start is attempted,
    // fails, and gives exactly one notice, with the code straight after the colon.
    shortcut("BAD", nullptr);
    EXPECT_EQ(notices, std::vector<std::string>{"Cannot start session:BAD"});
}

} // namespace
