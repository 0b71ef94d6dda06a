// The process browser's controller and synchroniser in a record with a work tree, offline: the
// browser root below the user, nodes made for loaded children once only, what history events
// open and tell, the view filters, and the element functions they use.
#include <support/ObjectCoreTestKit.h>

#include <backend/TevoLink.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/bus/sSubscriber.h>
#include <model/core/CoreObjectClasses.h>
#include <model/core/ObjectContainer.h>
#include <model/core/RecursiveMetaLinker.h>
#include <model/core/lxEvent.h>
#include <document/FieldFinder.h>
#include <document/erpController.h>
#include <document/pxbController.h>
#include <document/pxbFolderObject.h>
#include <document/pxbProcessObject.h>
#include <document/pxbSynchronizer.h>
#include <document/userObject.h>
#include <model/nodes/lxFilter.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxRefresher.h>
#include <model/nodes/lxTree.h>
#include <model/nodes/pxbNode.h>
#include <model/nodes/pxbObjectCalls.h>

#include <platform/Service.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace core_test;

// Sees what a publisher publishes.
class Seen : public sSubscriber
{
public:
    // The default type names no event in particular, so whatever the publisher sends arrives here.
    // The Seen has to be made before the event that a test wants to catch.
    explicit Seen(sPublisher* at) { subscribe(sType(), at); }
    void process(sEvent& event) override
    {
        types.push_back(static_cast<const char*>(event.getType()));
        // A copy is kept because the event itself belongs to the publisher and ends with its call.
        // copies and types run in step: copies[0] holds the values and members of the event named
        // in types[0].
        copies.push_back(std::make_unique<sElement>(event));
    }
    std::vector<std::string> types;
    std::vector<std::unique_ptr<sElement>> copies;
};

// A connected back end that answers every call with 0 and writes no file: each diagram it is
// asked for stays missing, so asking again would ask it again. Keeps the call texts.
class NoFileLink : public TevoLink
{
public:
    bool is_connected() override { return true; }
    bool is_alive() override { return true; }
    int attach(const CLSID&) override { return 0; }
    void quit() override {}
    int call_function(const std::string&, const std::string& text) override
    {
        // Only the call's text is kept; the first argument is dropped, so count() finds a function
        // whatever was passed there.
        calls.push_back(text);
        return 0;
    }
    int get_error_code() override { return 0; }
    std::string get_reply() override { return {}; }
    std::string get_return_value() override { return "0"; }
    void set_server_timeout(int) override {}
    int get_server_timeout() override { return 1000; }
    void release() override {}
    bool owns_server() override { return false; }

    int count(const std::string& function) const
    {
        int n = 0;
        // Matches the name with its opening bracket at the start of the text, so GetProcessDiagram
        // counts GetProcessDiagram(...) but not a longer name that begins the same way.
        for (const std::string& text : calls)
            n += text.rfind(function + "(", 0) == 0 ? 1 : 0;
        return n;
    }
    std::vector<std::string> calls;
};

// The nodes' calls into the objects' layer with a settings tree of their own, apart from any
// record's: what a node writes through them lands here.
class OwnSettingsCalls : public pxbObjectCalls
{
public:
    std::optional<bool> fetch_diagram(sAttributes*) override { return std::nullopt; }
    std::optional<bool> fetch_help_text(sAttributes*) override { return std::nullopt; }
    void fetch_icons(sAttributes*) override {}
    sElement* get_settings(sAttributes*, const sType&, std::initializer_list<sType> path) override
    {
        // Walks down from settings and adds each level that is missing, whichever object asks and
        // whatever root type it names. The path {process_view} gives the process_view member of
        // settings; an empty path gives settings itself. A new level belongs to the one above it.
        sElement* at = &settings;
        for (const sType& type : path) {
            sElement* next = at->get_member(type);
            if (!next) {
                next = new sElement(type);
                static_cast<void>(at->insert(next));
            }
            at = next;
        }
        return at;
    }
    std::string get_cache_directory(sAttributes*, const char*) override { return {}; }

    sElement settings;
};

// An object that loads one child process without the back end, as a role does with it.
class LoadingObject : public CoreObject
{
public:
    int expand() override
    {
        if (loaded)
            return get_n_members();
        // Set before the child is made and the event is sent, so an expand() that comes back while
        // the event is handled returns at the check above and adds no second child.
        loaded = true;
        auto* child = dynamic_cast<CoreObject*>(
            get_core_object_factory().create_element(types::process));
        if (!child)
            return get_n_members();
        static_cast<void>(child->set_value(keys::id, sValue("P9")));
        // Without this value the synchroniser makes no node for the child.
        static_cast<void>(child->set_value(keys::server_object, sValue(1L)));
        // A refused insert leaves the child with this method, which has to delete it.
        if (insert(child) != 0) {
            delete child;
            return get_n_members();
        }
        // The child is linked to the metamodel before the event goes out, since the event makes
        // nodes from it.
        RecursiveMetaLinker linker(nullptr);
        child->apply(linker);
        publish_event(types::synchronize_nodes_event);
        return get_n_members();
    }
};

class pxbControllerTest : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // Has to name the same document as open_record(0) below; a test that opens another record
        // changes it too.
        frame.active_child = doc(0);
        ObjectCore::frame_link().install(&frame);
        record = open_record(0);
        ASSERT_NE(record, nullptr);
    }
    void TearDown() override
    {
        // Tests install functions here that refer to their own locals. Emptying the services at
        // this point also covers a test that a failed ASSERT ended early.
        erpController::list_row_test().install({});
        pxbController::list_refresher().install({});
        CoreFixture::TearDown();
    }
    // Binds the tree to the record with the start-up options given.
    void attach(const char* options)
    {
        sElement* s =
            record->get_settings(types::sct, {types::general, types::user_startup_options});
        static_cast<void>(s->set_value(keys::user_startup_options, sValue(options)));
        // Attaching builds the user's children from the options just written, so the order of
        // these steps matters.
        record->attach_tree(&tree);
    }
    userObject* user_object() const
    {
        return dynamic_cast<userObject*>(record->get_container()->get_member(types::user));
    }
    pxbFolderObject* folder_object() const
    {
        userObject* user = user_object();
        return user ? dynamic_cast<pxbFolderObject*>(user->get_member(types::pxb_folder)) : nullptr;
    }
    // A server object of the type below the parent, linked to the metamodel.
    CoreObject* add(CoreObject* parent, const char* type, const char* id)
    {
        auto* object =
            dynamic_cast<CoreObject*>(get_core_object_factory().create_element(sType(type)));
        EXPECT_NE(object, nullptr);
        static_cast<void>(object->set_value(keys::id, sValue(id)));
        static_cast<void>(object->set_value(keys::server_object, sValue(1L)));
        // The parent owns the object from here on. No node comes from this alone: the caller
        // publishes synchronize_nodes_event from the parent to get one.
        EXPECT_EQ(parent->insert(object), 0);
        RecursiveMetaLinker linker(nullptr);
        object->apply(linker);
        return object;
    }
    // The folder with role R1 holding process P1, their nodes made.
    pxbProcess* process_node()
    {
        attach("PB");
        pxbFolderObject* folder = folder_object();
        // ASSERT cannot be used in a function that returns a value, so the check is an EXPECT
        // followed by a return of null, which callers test.
        EXPECT_NE(folder, nullptr);
        if (!folder)
            return nullptr;
        CoreObject* role = add(folder, "role", "R1");
        process = dynamic_cast<pxbProcessObject*>(add(role, "process", "P1"));
        // From the top down: the folder's event makes the role's node, and only then is there a
        // node for the process to go under.
        folder->publish_event(types::synchronize_nodes_event);
        role->publish_event(types::synchronize_nodes_event);
        // make_context() gives a new path that the caller owns. The search by that path leads from
        // the object to its node, and the result is null if what it finds is no process node.
        std::unique_ptr<sElement> path(process->make_context());
        return dynamic_cast<pxbProcess*>(tree.find_node_by_path(path.get()));
    }
    // Publishes a history event of the type for the object's path.
    void publish_for(sPublisher& from, const sType& type, CoreObject* object)
    {
        lxEvent event(type);
        // The path lets the controller find the node for the object, whatever publisher sends the
        // event; the publisher decides how the process is opened.
        object->add_context(&event);
        from.publish(event);
    }

    Frame frame;
    // A member and not a local, so it lives past TearDown() and may stay attached to the record.
    lxTree tree;
    OC_Document* record = nullptr;       // owned by the core
    pxbProcessObject* process = nullptr; // owned by the record's objects
};

TEST_F(pxbControllerTest, TheBrowserRootComesWithPBOnlyAndOnce)
{
    const struct
    {
        const char* options;
        bool root;
    } cases[] = {{"MB", false}, {"pb", false}, {"PB", true}, {"MB;PB", true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        ++n;
        // Each case has a record and a tree of its own, numbered from 1 because SetUp() opened 0.
        // The active child and the selected document are moved along so that all three agree.
        record = open_record(n);
        frame.active_child = doc(n);
        ObjectCore::instance().select_document(doc(n));
        lxTree work_tree;
        sElement* s =
            record->get_settings(types::sct, {types::general, types::user_startup_options});
        static_cast<void>(s->set_value(keys::user_startup_options, sValue(c.options)));
        record->attach_tree(&work_tree);
        EXPECT_EQ(record->get_pxb_root() != nullptr, c.root);
        auto* user = dynamic_cast<userObject*>(record->get_container()->get_member(types::user));
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->get_n_members(types::pxb_folder), c.root ? 1 : 0);
        if (c.root) {
            auto* folder = dynamic_cast<pxbFolderObject*>(user->get_member(types::pxb_folder));
            ASSERT_NE(folder, nullptr);
            EXPECT_EQ(folder->get_value(keys::description).get_string(),
                      std::string("Tevo Process Browser"));
            auto* node = dynamic_cast<lxNode*>(record->get_pxb_root());
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->get_core_object(), folder);
            // Asked again: nothing more.
            lxEvent again(types::insert_user_children_event);
            static_cast<void>(again.set_value(keys::user_startup_options, sValue("PB")));
            user->publish(again);
            EXPECT_EQ(user->get_n_members(types::pxb_folder), 1);
        }
        // Closed while work_tree still exists, because the record is bound to that local tree.
        ObjectCore::instance().close_document(doc(n), false);
    }
}

TEST_F(pxbControllerTest, LoadedChildrenGetOneNodeEach)
{
    attach("PB");
    pxbFolderObject* folder = folder_object();
    ASSERT_NE(folder, nullptr);
    add(folder, "role", "R1");
    CoreObject* temporary = add(folder, "role", "T");
    // Of the three roles only R1 qualifies for a node: T is temporary and F has no server_object
    // value.
    static_cast<void>(temporary->set_value(keys::temporary_object, sValue(1L)));
    CoreObject* foreign = add(folder, "role", "F");
    static_cast<void>(foreign->remove_value(keys::server_object));
    folder->publish_event(types::synchronize_nodes_event);
    // The second event must find the node of R1 and not make another.
    folder->publish_event(types::synchronize_nodes_event);
    sElement* folder_node = record->get_pxb_root();
    ASSERT_NE(folder_node, nullptr);
    ASSERT_EQ(folder_node->get_n_members(), 1);
    auto* role_node = dynamic_cast<pxbNode*>(folder_node->get_member(0));
    ASSERT_NE(role_node, nullptr);
    EXPECT_EQ(role_node->get_type(), types::role_node);
    EXPECT_EQ(role_node->get_core_object(), folder->get_member(0));
    EXPECT_EQ(role_node->get_value(keys::id).get_string(), std::string("R1"));
    // An event from a publisher that is no core object builds nothing.
    sPublisher stranger;
    lxEvent event(types::synchronize_nodes_event);
    // R2 would qualify for a node, so the unchanged count shows that the stranger's event was
    // ignored.
    add(folder, "role", "R2");
    stranger.publish(event);
    EXPECT_EQ(folder_node->get_n_members(), 1);
}

TEST_F(pxbControllerTest, AProcessFromAListRowIsShownWithoutExpanding)
{
    pxbProcess* node = process_node();
    ASSERT_NE(node, nullptr);
    sPublisher row;
    // Marks this one publisher as a list row by its address; the controller then shows the process
    // without opening or selecting anything in the tree.
    erpController::list_row_test().install([&row](sPublisher* p) { return p == &row; });
    Seen seen(node);
    static_cast<void>(process->set_value(keys::pathname, sValue("/cache/P1_1.tpd")));
    publish_for(row, types::view_process, process);
    EXPECT_TRUE(node->is_masked());
    EXPECT_FALSE(node->is_expanded());
    EXPECT_EQ(tree.get_selected_node(), nullptr);
    ASSERT_EQ(seen.types, std::vector<std::string>{"show_process"});
    EXPECT_EQ(seen.copies[0]->get_value(keys::pathname).get_string(),
              std::string("/cache/P1_1.tpd"));
    EXPECT_NE(seen.copies[0]->get_member(types::context), nullptr);
    sElement* view = record->get_settings(types::gct, {types::process_view});
    ASSERT_EQ(view->get_n_members(), 1);
    EXPECT_EQ(view->get_member(0)->get_type(), types::view_process);
    // Shown again: the one child is replaced, not added to.
    publish_for(row, types::view_process, process);
    EXPECT_EQ(view->get_n_members(), 1);
}

TEST_F(pxbControllerTest, TheRecordKeepsTheProcessShownInItsOwnSettings)
{
    pxbProcess* node = process_node();
    ASSERT_NE(node, nullptr);
    // The nodes' calls lead elsewhere: the record's settings are written by the record's side.
    OwnSettingsCalls calls;
    // Declared after calls, so the service is put back before the object it points to is
    // destroyed.
    ScopedService<pxbObjectCalls*> installed(pxb_object_calls(), &calls);
    // As a double click on a row of the history does: a plain publisher, interactive.
    sPublisher history;
    publish_for(history, types::view_process, process);
    EXPECT_TRUE(node->is_masked());
    sElement* view = record->get_settings(types::gct, {types::process_view});
    ASSERT_EQ(view->get_n_members(), 1);
    EXPECT_EQ(view->get_member(0)->get_type(), types::view_process);
    // Looking up a path there creates it, so even a read through the nodes' calls would leave a
    // member.
    EXPECT_EQ(calls.settings.get_n_members(), 0);
}

TEST_F(pxbControllerTest, EachWayOfOpeningAProcessAsksForItsDiagramOnce)
{
    pxbProcess* node = process_node();
    ASSERT_NE(node, nullptr);
    NoFileLink link;
    record->set_tevo_link(&link);
    // The record takes the back end as connected, so each way of opening goes as far as asking
    // link for the diagram.
    record->set_back_end_connector([] { return true; });
    sPublisher history;
    const struct
    {
        const char* way;
        std::function<void()> open;
    } cases[] = {
        {"the node's open", [&] { node->open(); }},
        {"the object's activation", [&] { process->activate(); }},
        {"a history row", [&] { publish_for(history, types::view_process, process); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        // Cleared for each way, so the count is of this one alone.
        link.calls.clear();
        c.open();
        // The link writes no file, so a second step that looked for the diagram would ask again
        // and give 2. The process stays unfetched, which lets the next way start from the same
        // state.
        EXPECT_EQ(link.count("GetProcessDiagram"), 1);
        EXPECT_FALSE(process->is_fetched());
    }
    record->set_back_end_connector({});
    // link is a local, so the record lets go of it before the test ends.
    record->set_tevo_link(nullptr);
}

TEST_F(pxbControllerTest, ANodeThatLoadsItsObjectGetsTheNewNodesWithoutAPathSearch)
{
    attach("PB");
    pxbFolderObject* folder = folder_object();
    ASSERT_NE(folder, nullptr);
    auto* loading = new LoadingObject();
    // A class of its own, but the role type: the synchroniser goes by the type and gives it a
    // role_node.
    loading->set_type(types::role);
    static_cast<void>(loading->set_value(keys::id, sValue("L1")));
    static_cast<void>(loading->set_value(keys::server_object, sValue(1L)));
    ASSERT_EQ(folder->insert(loading), 0);
    RecursiveMetaLinker linker(nullptr);
    loading->apply(linker);
    folder->publish_event(types::synchronize_nodes_event);
    sElement* folder_node = record->get_pxb_root();
    ASSERT_NE(folder_node, nullptr);
    auto* node = dynamic_cast<lxNode*>(folder_node->get_member(types::role_node));
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->get_core_object(), loading);
    // The folder has not loaded its roles: a walk down the object's path would ask for them.
    ASSERT_FALSE(folder->is_loaded());
    int asked = 0;
    record->set_back_end_connector([&asked] {
        ++asked;
        return false;
    });
    // on_expanding() makes the object load; the object's event then has to reach this node
    // directly, and the new process node is already below it when the call returns.
    static_cast<void>(node->on_expanding());
    ASSERT_EQ(node->get_n_members(types::process_node), 1);
    auto* made = dynamic_cast<lxNode*>(node->get_member(types::process_node));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_core_object(), loading->get_member(0));
    EXPECT_EQ(asked, 0);
    record->set_back_end_connector({});
}

TEST_F(pxbControllerTest, ShowingAnotherProcessTakesTheMaskFromTheFirst)
{
    pxbProcess* node = process_node();
    ASSERT_NE(node, nullptr);
    CoreObject* role = dynamic_cast<CoreObject*>(process->get_parent());
    auto* other = dynamic_cast<pxbProcessObject*>(add(role, "process", "P2"));
    role->publish_event(types::synchronize_nodes_event);
    std::unique_ptr<sElement> path(other->make_context());
    auto* other_node = dynamic_cast<pxbProcess*>(tree.find_node_by_path(path.get()));
    ASSERT_NE(other_node, nullptr);
    sPublisher user_action;
    publish_for(user_action, types::view_process, process);
    EXPECT_TRUE(node->is_masked());
    publish_for(user_action, types::view_process, other);
    EXPECT_TRUE(other_node->is_masked());
    // Showing P2 takes the mask from P1, so one process at a time is masked, and the settings
    // below still hold a single entry.
    EXPECT_FALSE(node->is_masked());
    sElement* view = record->get_settings(types::gct, {types::process_view});
    ASSERT_EQ(view->get_n_members(), 1);
    EXPECT_NE(view->get_member(0)->get_member(types::context), nullptr);
}

TEST_F(pxbControllerTest, AHelpTextIsShownOnlyWhenItsFileExists)
{
    pxbProcess* node = process_node();
    ASSERT_NE(node, nullptr);
    // This value makes insert_temporary_objects() add the help object, which the test then gives a
    // path.
    static_cast<void>(process->set_value(sKey("process.help"), sValue("1")));
    process->insert_temporary_objects();
    auto* help = dynamic_cast<CoreObject*>(process->get_member(types::help));
    ASSERT_NE(help, nullptr);
    // The node takes the object's values and makes its help node.
    node->copy_from_core_object();
    node->sync_in();
    ASSERT_NE(node->get_member(types::help_node), nullptr);
    const std::string file = top + "/help.html";
    std::ofstream(file) << "<html/>";
    // Both passes send the same kind of event; only the object's path differs. A missing file is
    // passed over in silence, with no event and no notice.
    for (bool exists : {false, true}) {
        SCOPED_TRACE(exists);
        const std::string path = exists ? file : top + "/missing.html";
        static_cast<void>(help->set_value(keys::pathname, sValue(path.c_str())));
        Seen seen(help);
        sPublisher user_action;
        publish_for(user_action, types::view_help_event, help);
        if (exists) {
            ASSERT_EQ(seen.types, std::vector<std::string>{"show_help_event"});
            EXPECT_EQ(seen.copies[0]->get_value(keys::pathname).get_string(), file);
        } else {
            EXPECT_TRUE(seen.types.empty());
        }
    }
    EXPECT_TRUE(notices.empty());
}

TEST_F(pxbControllerTest, ASubApplicationListIsShownFromItsObject)
{
    pxbProcess* node = process_node();
    ASSERT_NE(node, nullptr);
    CoreObject* application = add(process, "application", "A1");
    static_cast<void>(application->set_value(sKey("has.subapps"), sValue("1")));
    application->insert_temporary_objects();
    auto* list = dynamic_cast<CoreObject*>(application->get_member(types::subapplications));
    ASSERT_NE(list, nullptr);
    // The role is brought up to date before the process, so the nodes are made from the upper
    // level down.
    dynamic_cast<CoreObject*>(process->get_parent())->publish_event(types::synchronize_nodes_event);
    process->publish_event(types::synchronize_nodes_event);
    // Listens to the list object and not to its node: show_subapps comes from the object, whereas
    // show_process comes from the node.
    Seen seen(list);
    sPublisher user_action;
    publish_for(user_action, types::view_subapps, list);
    EXPECT_EQ(seen.types, std::vector<std::string>{"show_subapps"});
}

TEST_F(pxbControllerTest, AVanishedPathIsToldUnlessTheRefresherAsked)
{
    pxbProcess* node = process_node();
    ASSERT_NE(node, nullptr);
    lxEvent event(types::view_process);
    auto* level = new sElement(types::context);
    // No user has the id nobody, so the path breaks off at its first level.
    static_cast<void>(level->set_value(keys::node_type, sValue("user_node")));
    static_cast<void>(level->set_value(keys::id, sValue("nobody")));
    ASSERT_EQ(event.insert(level), 0);
    lxRefresher refresher(record);
    // The same event is sent twice and only the publisher differs, so the silence and the notice
    // both depend on who asked.
    refresher.publish(event);
    EXPECT_TRUE(notices.empty());
    sPublisher user_action;
    user_action.publish(event);
    EXPECT_EQ(notices, std::vector<std::string>{"This tree item no longer exists."});
}

TEST_F(pxbControllerTest, TheFilterEventTogglesItsKeyAndRefreshesTheList)
{
    attach("PB");
    int refreshed = 0;
    pxbController::list_refresher().install([&refreshed] { ++refreshed; });
    sPublisher from;
    lxEvent event(sType("set_filter_event"));
    // The value names the type to switch. The first event turns application on, the second, with
    // the same content, turns it off, and each one refreshes the list.
    static_cast<void>(event.set_value(keys::filtered, sValue("application")));
    from.publish(event);
    EXPECT_TRUE(record->get_filter()->is_type_on(sKey("application")));
    from.publish(event);
    EXPECT_FALSE(record->get_filter()->is_type_on(sKey("application")));
    EXPECT_EQ(refreshed, 2);
}

TEST_F(pxbControllerTest, TheWorkTreeRebuildsTheObjectsBoundToItsNodes)
{
    attach("PB");
    auto* user_node = dynamic_cast<lxNode*>(record->get_user_node());
    ASSERT_NE(user_node, nullptr);
    EXPECT_EQ(user_node->get_core_object(), user_object());
    // Loading again rebuilds: the old objects go, new ones are bound.
    pxbSynchronizer* synchronizer = record->get_synchronizer();
    ASSERT_NE(synchronizer, nullptr);
    // The objects are replaced, so a pointer from before this call must not be used; user_object()
    // and folder_object() look them up again.
    synchronizer->sync_core();
    ASSERT_EQ(record->get_container()->get_n_members(), 1);
    EXPECT_EQ(user_node->get_core_object(), user_object());
    auto* folder_node = dynamic_cast<lxNode*>(record->get_pxb_root());
    ASSERT_NE(folder_node, nullptr);
    EXPECT_EQ(folder_node->get_core_object(), folder_object());
    EXPECT_NE(folder_object(), nullptr);
}

TEST_F(pxbControllerTest, AProcessIsBoldWithinTheDaysSetAndRedrawnWhenTheyChange)
{
    Links links;
    // The links give 740000 as the current day. The process changed at 739997, 3 days earlier:
    // within 5 days it is bold, with the limit at 2 it is not.
    links.date = 740000;
    record->set_links(&links);
    pxbProcess* node = process_node();
    ASSERT_NE(node, nullptr);
    static_cast<void>(process->set_value(sKey("change.date"), sValue(740000L - 3)));
    sElement* pmx = record->get_settings(types::gct, {types::pmx});
    static_cast<void>(pmx->set_value(keys::days, sValue(5L)));
    EXPECT_TRUE(node->is_bold());
    static_cast<void>(pmx->set_value(keys::days, sValue(2L)));
    sPublisher options;
    lxEvent changed(types::change_pxb_days_event);
    options.publish(changed);
    EXPECT_FALSE(node->is_bold());
    record->set_links(nullptr);
}

TEST(FieldFinderTest, FindsTheFieldAmongTheFieldsOnly)
{
    sElement list(types::list_view);
    FieldFinder missing("amount");
    // Without a fields element there is nothing to search, so the result is null and the finder is
    // not done.
    list.apply(missing);
    EXPECT_EQ(missing.get_result(), nullptr);
    EXPECT_FALSE(missing.is_done());
    auto* fields = new sElement(types::fields);
    auto* amount = new sElement(sType("amount"));
    ASSERT_EQ(fields->insert(amount), 0);
    ASSERT_EQ(list.insert(fields), 0);
    // A finder keeps its result and its done state, so each search has its own.
    FieldFinder found("amount");
    list.apply(found);
    EXPECT_EQ(found.get_result(), amount);
    EXPECT_TRUE(found.is_done());
    // A name that is not among the fields gives null although the fields are there.
    FieldFinder other("date");
    list.apply(other);
    EXPECT_EQ(other.get_result(), nullptr);
}

} // namespace
