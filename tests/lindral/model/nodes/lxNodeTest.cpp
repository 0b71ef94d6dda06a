/*
 * Drives tree nodes that keep their state in attributes and pass it on to a tree control, a bound
 * object and subscribers. The free-standing tests build nodes by hand and check stored state,
 * writing, synchronizing, temporary nodes and image files. The BoundNode tests share one node tied
 * to an object that counts its loads, in a tree attached to a recording control. They call the
 * node or tree as the control would, then read the published events, the attributes and the
 * control's log.
 */
#include "TreeControlRecorder.h"

#include <model/nodes/cTree.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxNodeSynchronizer.h>
#include <model/nodes/lxTree.h>

#include <model/bus/EventBus.h>
#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/places/lxPlace.h>

#include <platform/Prompt.h>

#include <kesto/sWritableContext.h>

#include <support/PromptRecorder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Drops the result of set_value, so a failed set shows up only in a later expectation.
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
    // Still calls the base after counting, so the object ends up loaded as the expanding test
    // requires.
    int expand() override
    {
        ++expands;
        return CoreObject::expand();
    }
    int expands = 0;
};

// Keeps parallel lists with one entry per event, so the same index in each describes the same
// event. Types and descriptions are copied into strings and stay readable after process returns.
class EventLog : public sSubscriber
{
public:
    // Subscribes with a default sType instead of a named one, so a single log collects events of
    // different types in the order they arrive.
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

// Sets type and description before sync_in, which turns the attributes into the node's own state,
// such as its text. The node then goes to the parent, and the caller gets a plain pointer for
// further setup.
lxNode* add(sElement* parent, const sType& type, const char* description)
{
    auto* node = new lxNode();
    node->set_type(type);
    set(node, keys::description, description);
    node->sync_in();
    EXPECT_EQ(parent->insert(node), 0);
    return node;
}

TEST(lxNodeTest, ExpandedStateLivesInTheAttributesAndComesBack)
{
    TreeControlRecorder control;
    cTree tree;
    lxNode* node = add(tree.get_root(), types::lx_node, "Orders");
    tree.set_control(&control);
    EXPECT_EQ(node->get_text(), "Orders");
    EXPECT_FALSE(node->is_expanded());
    // This flag follows the expanded state: "0" for the collapsed node here, "1" for the expanded
    // copy below.
    EXPECT_EQ(text(node, keys::should_children_be_written), "0");

    node->expand();
    tree.select_node(node);
    // The copy receives the description and expanded attributes and nothing else, so its text, its
    // expanded state and should_children_be_written must all be rebuilt by sync_in.
    lxNode copy;
    for (const sKey& key : {keys::description, keys::expanded})
        set(&copy, key, node->get_value(key));
    copy.sync_in();
    EXPECT_EQ(copy.get_text(), "Orders");
    EXPECT_TRUE(copy.is_expanded());
    EXPECT_EQ(text(&copy, keys::should_children_be_written), "1");
    EXPECT_EQ(text(node, keys::selected), "1");
}

TEST(lxNodeTest, WritingLeavesTemporaryNodesOut)
{
    // The root is neither synced nor expanded, yet its direct children are expected in the output.
    // The rule for collapsed nodes is checked one level down.
    lxNode root;
    root.set_type(types::user_node);
    lxNode* kept = add(&root, types::process_node, "kept");
    lxNode* temporary = add(&root, types::help_node, "temporary");
    set(temporary, keys::temporary_object, "1");
    add(temporary, types::url_node, "below the temporary one");
    add(kept, types::url_node, "below a kept one");
    // Without this the child of the kept node would be left out, like the one below the collapsed
    // node.
    kept->set_expanded_state(true);
    lxNode* collapsed = add(&root, types::process_node, "collapsed");
    add(collapsed, types::url_node, "below a collapsed one");

    std::ostringstream out;
    sWritableContext context(out);
    root.write(context);
    const std::string written = out.str();
    EXPECT_NE(written.find("kept"), std::string::npos);
    EXPECT_NE(written.find("below a kept one"), std::string::npos);
    // The description of the child below also contains "temporary", so one search covers the node
    // and what hangs under it.
    EXPECT_EQ(written.find("temporary"), std::string::npos) << written;
    EXPECT_EQ(written.find("help_node"), std::string::npos) << written;
    EXPECT_NE(written.find("collapsed"), std::string::npos);
    EXPECT_EQ(written.find("below a collapsed one"), std::string::npos) << written;
}

TEST(lxNodeTest, SynchronizerRefreshesTheSyncedKeysOfNodesThatAreNotTemporary)
{
    sElement metamodel;
    // The attribute keys of this element name the values to synchronize; their values are left
    // empty.
    auto* keys_to_sync = new sElement(types::sync_attrs);
    set(keys_to_sync, keys::description, "");
    set(keys_to_sync, sKey("state_text"), "");
    ASSERT_EQ(metamodel.insert(keys_to_sync), 0);
    // The service holds a pointer to metamodel, which is declared earlier and so outlives the
    // installation.
    ScopedService<sElement*> definitions(cTree::metamodel(), &metamodel);
    // The url is not among the synchronized keys above. It reaches the plain node through this
    // temporary entry, whose link_name names it.
    sElement definition; // a template linking "url"
    auto* link = new sElement(types::url_node);
    set(link, keys::temporary_object, "1");
    set(link, keys::link_name, "url");
    ASSERT_EQ(definition.insert(link), 0);

    CoreObject object;
    set(&object, keys::description, "Fresh");
    set(&object, keys::url, "http://fresh");
    lxNode root;
    lxNode* plain = add(&root, types::process_node, "Stale");
    lxNode* temporary = add(&root, types::help_node, "Stale");
    set(temporary, keys::temporary_object, "1");
    lxNode* unset = add(&root, types::process_node, "Stale");
    set(plain, sKey("state_text"), "0");
    // Both nodes get the same object and template, so the temporary mark alone explains why one
    // becomes "Fresh" and the other stays "Stale".
    for (lxNode* n : {plain, temporary}) {
        n->set_core_object(&object);
        n->set_post_fallback(&definition);
    }
    // With no object bound there is nothing to copy from, and the description has to survive.
    lxNode* unbound = add(&root, types::process_node, "Stale");
    CoreObject empty;
    unset->set_core_object(&empty); // an unset value clears a set one
    lxNodeSynchronizer sync;
    root.apply_and_recurse(sync);
    EXPECT_EQ(text(plain, keys::description), "Fresh");
    EXPECT_EQ(text(plain, keys::url), "http://fresh");
    // The object has no state_text and the node holds "0". Both count as unset, so the "0" is not
    // replaced by an empty string.
    EXPECT_EQ(text(plain, sKey("state_text")), "0"); // both unset: left alone
    EXPECT_EQ(text(temporary, keys::description), "Stale");
    EXPECT_EQ(text(unset, keys::description), "");
    EXPECT_EQ(text(unbound, keys::description), "Stale");
}

// A node bound to a lazily loading object, shown in a recording control.
class BoundNode : public ::testing::Test
{
protected:
    // The activation type set here, "view_process", is what the tests below expect the node to
    // publish. The control is attached last, when the node is already in the tree and bound.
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

    // The control and the container are declared before the tree and so are destroyed after it,
    // while the tree and its node still point to them.
    TreeControlRecorder control;
    CoreObject container;
    // A plain pointer that the constructor body inserts into container; tests use it to change
    // attributes and read the load count.
    Loading* object = new Loading();
    cTree tree;
    lxNode* node = add(tree.get_root(), types::process_node, "");
};

TEST_F(BoundNode, ExpandingLoadsTheObjectThenPublishes)
{
    EventLog events(node);
    ASSERT_TRUE(node->on_expanding()); // as the control asks
    EXPECT_EQ(object->expands, 1);
    EXPECT_TRUE(object->is_loaded());
    EXPECT_TRUE(node->is_visible());
    // Without children the control sends no expansion, so the node reports it at once.
    EXPECT_EQ(events.types,
              (std::vector<std::string>{"node_expanding_event", "node_expanded_event"}));
    events.types.clear();
    // With a child in place the node leaves the expanded event to the control, which this test
    // does not play, so just the expanding event is logged.
    auto* child = new CoreObject();
    ASSERT_EQ(object->insert(child), 0);
    ASSERT_TRUE(node->on_expanding());
    EXPECT_EQ(events.types, std::vector<std::string>{"node_expanding_event"});
}

TEST_F(BoundNode, ExpandingHidesTheNodeOfAFilteredFilterableObject)
{
    const struct
    {
        const char* filterable;
        const char* filtered;
        // Hiding takes both values at "1". A filtered object that is not filterable stays visible,
        // and an empty filterable counts as not filterable.
        bool visible;
    } cases[] = {{"1", "1", false}, {"1", "0", true}, {"0", "1", true}, {"", "1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.filterable) + "/" + c.filtered);
        // The first case hides the node, so it is shown again before each case to keep the results
        // independent.
        cTreeNode::set_visible(node, true);
        set(object, sKey("filterable"), c.filterable);
        set(object, keys::filtered, c.filtered);
        node->on_expanding();
        EXPECT_EQ(node->is_visible(), c.visible);
        // Visibility and the control's item go together: a hidden node has no item left.
        EXPECT_EQ(node->get_item() != nullptr, c.visible);
    }
}

TEST_F(BoundNode, ActivatingPublishesTheObjectsActivationEventFromTheNode)
{
    // One log listens at the node and one at the object, to prove that activation is published
    // from the node alone.
    EventLog at_node(node);
    EventLog at_object(object);
    node->open(); // collapsed: expands first, then activates once
    EXPECT_TRUE(node->is_expanded());
    // Just the first and last events are pinned, which leaves room for other expansion events in
    // between.
    ASSERT_FALSE(at_node.types.empty());
    EXPECT_EQ(at_node.types.front(), "node_expanding_event");
    EXPECT_EQ(at_node.types.back(), "view_process");
    // Guards against activating twice, once while expanding and once on opening.
    EXPECT_EQ(std::count(at_node.types.begin(), at_node.types.end(), "view_process"), 1);
    EXPECT_EQ(at_node.descriptions.back(), "Order to cash");
    EXPECT_TRUE(at_node.with_context.back());
    EXPECT_TRUE(at_object.types.empty());

    at_node.types.clear();
    node->open(); // expanded: activates only
    EXPECT_EQ(at_node.types, std::vector<std::string>{"view_process"});

    // The caller owns the returned element, hence the unique_ptr.
    std::unique_ptr<sElement> element(node->make_activation_element());
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->get_type() == types::view_process);

    // A node without an object has no activation event: it makes no element, and activate
    // publishes nothing.
    lxNode plain;
    EXPECT_EQ(plain.make_activation_element(), nullptr);
    EventLog at_plain(&plain);
    plain.activate();
    EXPECT_TRUE(at_plain.types.empty());
}

TEST_F(BoundNode, SelectionTellsTheObjectAndSelectsTheNode)
{
    EventLog events(node);
    // The call goes straight to the node and not through the tree, yet the tree's selection has to
    // follow.
    EXPECT_TRUE(node->on_sel_changed(nullptr));
    EXPECT_EQ(tree.get_selected_node(), node);
    EXPECT_EQ(events.types, std::vector<std::string>{"node_selected_event"});
}

TEST_F(BoundNode, DragAndShortcutCarryTheActivationEvent)
{
    const struct
    {
        const char* label;
        // Lambdas without captures convert to plain function pointers, which lets both actions sit
        // in one table.
        void (*act)(lxNode*);
        const char* want;
    } cases[] = {
        {"drag", [](lxNode* n) { EXPECT_TRUE(n->on_begin_drag()); }, "drag_xml_event"},
        {"shortcut", [](lxNode* n) { n->create_shortcut(); }, "create_shortcut_event"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Adds the type of each event's first member to what the log records. An event without
        // members adds an empty string, so the list stays in step with the inherited ones.
        struct Members : EventLog
        {
            using EventLog::EventLog;
            void process(sEvent& event) override
            {
                EventLog::process(event);
                const sElement* member = event.get_n_members() ? event.get_member(0) : nullptr;
                member_types.push_back(member ? static_cast<const char*>(member->get_type()) : "");
            }
            std::vector<std::string> member_types;
        } events(node);
        c.act(node);
        EXPECT_EQ(events.types, std::vector<std::string>{c.want});
        // The published event carries the object's activation element as its member, whichever of
        // the two actions made it.
        EXPECT_EQ(events.member_types, std::vector<std::string>{"view_process"});
    }
}

TEST_F(BoundNode, MaskingMarksTheObjectAndSelectionLoadsIt)
{
    // The mark is written to the node and to its object. Unmasking stores "0" in the object
    // instead of removing the value.
    node->set_masked(true);
    EXPECT_EQ(text(object, keys::masked), "1");
    EXPECT_EQ(text(node, keys::masked), "1");
    node->set_masked(false);
    EXPECT_EQ(text(object, keys::masked), "0");

    EXPECT_EQ(tree.on_sel_changed(node->get_id(), -1), 1);
    // The count starts at 0, so 1 means that selecting through the tree loaded the object once and
    // that masking did not load it.
    EXPECT_EQ(object->expands, 1);
    EXPECT_EQ(tree.get_selected_node(), node);
}

TEST_F(BoundNode, DoubleClickAndReturnOpenTheNode)
{
    const struct
    {
        const char* label;
        // A pointer to member, so that both handlers, which take a node id, run through the same
        // loop.
        int (cTree::*dispatch)(long);
        // Names the control call expected last; when empty, the control's log is not checked for
        // that case.
        std::vector<std::string> control_tail;
    } cases[] = {
        {"double click", &cTree::on_double_click, {}},
        {"return", &cTree::on_returned, {"focus"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Opening leaves the node expanded, so it is collapsed before each case to make the
        // handler expand it again. The log subscribes afterwards and does not see the collapse.
        ASSERT_TRUE(node->collapse());
        EventLog events(node);
        control.log.clear();
        EXPECT_EQ((tree.*c.dispatch)(node->get_id()), 1);
        EXPECT_TRUE(node->is_expanded());
        ASSERT_FALSE(events.types.empty());
        EXPECT_EQ(events.types.back(), "view_process");
        if (!c.control_tail.empty()) {
            EXPECT_EQ(control.log.back(), c.control_tail.back());
        }
    }
}

TEST_F(BoundNode, ShowWarnsFirstAboutAFilteredManualOrSupportApplication)
{
    // Collects the prompts raised while it exists, so the test can count them and read their text.
    PromptRecorder answers;
    const struct
    {
        sType type;
        const char* filtered;
        bool warns;
    } cases[] = {{types::manual_node, "1", true},
                 {types::support_app_node, "1", true},
                 {types::manual_node, "0", false},
                 {types::process_node, "1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.filtered);
        answers.clear();
        // The node's type changes while its object stays the same. The warning depends on both: a
        // process node with a filtered object does not warn, and neither does a manual node with
        // "0".
        node->set_type(c.type);
        set(object, keys::filtered, c.filtered);
        control.log.clear();
        node->show();
        ASSERT_EQ(answers.texts.size(), c.warns ? 1u : 0u);
        if (c.warns) {
            // The first 40 characters end with the space after "to"; what follows is left open.
            EXPECT_EQ(answers.texts[0].substr(0, 40), "The shortcut you selected is related to ");
        }
        EXPECT_EQ(control.entries("see").size(), 1u); // shown in any case
    }
}

TEST_F(BoundNode, ContextMenuAndFilterGoThroughTheirInstalledServices)
{
    std::vector<int> menus;
    // The lambda records x alone, so the 7 in menus shows that the menu request reached the
    // service with its coordinate.
    ScopedService<lxNode::MenuShower> shower(
        lxNode::menu_shower(), [&](lxNode* n, void*, int x, int) { menus.push_back(x); });
    EXPECT_TRUE(node->show_context_menu(nullptr, 7, 8));
    EXPECT_EQ(menus, std::vector<int>{7});

    std::vector<sAttributes*> asked;
    // Returns no filter, and expanding must still succeed. The list proves that the finder was
    // asked once, with the bound object and not the node.
    ScopedService<lxNode::FilterFinder> finder(lxNode::filter_finder(),
                                               [&](sAttributes* o) -> lxFilter* {
                                                   asked.push_back(o);
                                                   return nullptr;
                                               });
    set(object, sKey("filterable"), "1");
    set(object, keys::filtered, "0");
    ASSERT_TRUE(node->on_expanding());
    EXPECT_EQ(asked, std::vector<sAttributes*>{object});
}

TEST_F(BoundNode, CopiesIdentityAndTheValuesItsObjectsTemporaryEntriesLink)
{
    sElement meta;
    auto* entry = new sElement(types::url);
    set(entry, keys::temporary_object, "1");
    set(entry, keys::link_name, "url");
    ASSERT_EQ(meta.insert(entry), 0);
    // Has a link_name like the entry above but no temporary mark, so the value it links stays
    // behind: the object has role_id "R1" and the node ends up without one.
    auto* other = new sElement(types::role);
    set(other, keys::link_name, "role.id");
    ASSERT_EQ(meta.insert(other), 0);
    node->set_post_fallback(&meta);
    set(object, keys::url, "http://x");
    set(object, keys::role_id, "R1");

    node->copy_from_core_object();
    // Description and id are copied although no entry in meta links them.
    EXPECT_EQ(text(node, keys::description), "Order to cash");
    EXPECT_EQ(text(node, keys::id), "P1");
    EXPECT_EQ(text(node, keys::url), "http://x");
    EXPECT_FALSE(node->has_value(keys::role_id, 0));
}

TEST(lxNodeTest, TemporaryNodesGoFirstWhereTheirLinkedValueIsSet)
{
    // Makes help_node the base of model_help_node. The template below has the derived type, while
    // the cases want the inserted node to be a "help_node". The result is ignored.
    static_cast<void>(sElement::register_type(types::model_help_node, types::help_node));
    sElement meta; // templates: a kind of help linked by "url", a URL node linked by "proc.url"
    const struct
    {
        sType type;
        const char* link;
    } templates[] = {{types::model_help_node, "url"}, {types::url_node, "proc.url"}};
    for (const auto& t : templates) {
        auto* entry = new sElement(t.type);
        set(entry, keys::temporary_object, "1");
        set(entry, keys::link_name, t.link);
        ASSERT_EQ(meta.insert(entry), 0);
    }
    // Neither temporary nor linked, so this template must not produce a node in any case.
    ASSERT_EQ(meta.insert(new sElement(types::role_node)), 0);

    const struct
    {
        const char* label;
        const char* has_temp_nodes;
        const char* url;
        const char* proc_url;
        const char* want; // member types in order
    } cases[] = {
        {"both set", "1", "u", "p", "url_node help_node process_node"},
        {"linked 0", "1", "0", "p", "url_node process_node"},
        {"nothing linked", "1", "", "0", "process_node"},
        {"not a node with temporary nodes", "", "u", "p", "process_node"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        lxNode node;
        node.set_post_fallback(&meta);
        set(&node, keys::has_temp_nodes, c.has_temp_nodes);
        set(&node, sKey("url"), c.url);
        set(&node, sKey("proc.url"), c.proc_url);
        add(&node, types::process_node, "existing");
        node.insert_temp_nodes();
        node.insert_temp_nodes(); // nothing twice
        std::string got;
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        for (int i = 0; i < node.get_n_members(); ++i)
            got += (i ? " " : "") + std::string(node.get_member(i)->get_type());
#pragma GCC diagnostic pop
        EXPECT_EQ(got, c.want);
    }

    // A temporary node inserts none of its own.
    lxNode temporary;
    // These are the values that make the first case insert nodes, except that the node itself is
    // temporary.
    temporary.set_post_fallback(&meta);
    set(&temporary, keys::has_temp_nodes, "1");
    set(&temporary, keys::temporary_object, "1");
    set(&temporary, sKey("url"), "u");
    temporary.insert_temp_nodes();
    EXPECT_EQ(temporary.get_n_members(), 0);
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

    // An end node counts as expanded: no expand button without visible children.
    node->update(0);
    EXPECT_FALSE(TreeControlRecorder::from(node->get_item())->button);
    set(node, keys::is_end_node, "0");
    // The item was already drawn by the update above, so the node is marked as changed before the
    // next one. It has no children in either check, which leaves the end node flag to decide about
    // the button.
    node->set_changed();
    node->update(0);
    EXPECT_TRUE(TreeControlRecorder::from(node->get_item())->button);
}

TEST(lxNodeTest, StateImagesFallBackToTheBaseImageWhereTheirFileIsMissing)
{
    const std::string folder = lxPlace("", "bitmap").get_path();
    // An empty folder would turn the file names below into paths at the root of the file system,
    // so the test stops here.
    ASSERT_FALSE(folder.empty());
    std::filesystem::create_directories(folder);
    const auto file = [&](const char* name) { return folder + "/" + name; };
    // Creates files for three of the four states. The one for state 2 is missing, so that state
    // has to give the base image "tstnode16.bmp".
    for (const char* name : {"tstnode16.bmp", "tstnodex16.bmp", "tstnodesx16.bmp"})
        std::ofstream(file(name)) << "x";
    TreeControlRecorder control;
    cTree tree;
    tree.set_control(&control);
    lxNode* node = add(tree.get_root(), types::process_node, "p");
    set(node, keys::bitmap, "tstnode");
    node->update(0);
    const char* const want[] = {"tstnode16.bmp", "tstnodex16.bmp", "tstnode16.bmp",
                                "tstnodesx16.bmp"};
    // The index also selects from want, which therefore needs an entry for each image state.
    for (int state = 0; state < cTreeNode::image_states; ++state) {
        SCOPED_TRACE(state);
        // Comparing paths instead of strings keeps a different separator on Windows from failing
        // the test.
        EXPECT_EQ(std::filesystem::path(node->get_image(state)),
                  std::filesystem::path(file(want[state])));
    }
    for (const char* name : {"tstnode16.bmp", "tstnodex16.bmp", "tstnodesx16.bmp"})
        std::filesystem::remove(file(name));
}

TEST(lxNodeTest, AWorkTreeAsksTheFileSystemForEachBitmapNameOnce)
{
    // The files are looked up for the first node of a name; later nodes of the tree take that
    // answer, and a new tree asks again.
    const std::string folder = lxPlace("", "bitmap").get_path();
    ASSERT_FALSE(folder.empty());
    std::filesystem::create_directories(folder);
    const std::string base = folder + "/tstonce16.bmp";
    const std::string expanded = folder + "/tstoncex16.bmp";
    std::ofstream(base) << "x";
    std::ofstream(expanded) << "x";
    TreeControlRecorder control;
    // Adds a new node with the same bitmap name to the given tree and returns its image for state
    // 1, the expanded one. Each call thus asks for that name through a node that has not been
    // drawn before.
    const auto shown = [&](lxTree& tree) {
        lxNode* node = add(tree.get_root(), types::process_node, "p");
        set(node, keys::bitmap, "tstonce");
        node->update(0);
        return std::filesystem::path(node->get_image(1));
    };
    lxTree tree;
    tree.set_control(&control);
    EXPECT_EQ(shown(tree), std::filesystem::path(expanded));
    // With the file gone, the second node can get this path only from the answer the tree has
    // kept.
    std::filesystem::remove(expanded);
    EXPECT_EQ(shown(tree), std::filesystem::path(expanded));
    lxTree next;
    next.set_control(&control);
    // The new tree looks again, no longer finds the expanded image and falls back to the base one.
    EXPECT_EQ(shown(next), std::filesystem::path(base));
    std::filesystem::remove(base);
}

} // namespace
