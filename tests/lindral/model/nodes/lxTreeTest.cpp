/*
 * Drives an lxTree through loading, saving, searching, printing, expanding and collapsing, and
 * checks the result from three sides. A TreeControlRecorder stands in for the widget and gives the
 * shape it was told to show, subscribers collect the events that come out, and the nodes are asked
 * for their own state. Trees are filled either by loading a description made of plain elements or
 * by inserting nodes made by hand; in the second case most tests call sync(0) before they look at
 * the control or act on a node. Type registrations go through a static function and come before
 * the lookups that depend on them.
 */
#include "TreeControlRecorder.h"

#include <model/nodes/erpNode.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxNodeFactory.h>
#include <model/nodes/lxTree.h>
#include <model/nodes/pxbNode.h>
#include <model/nodes/pxbObjectCalls.h>
#include <model/nodes/userNode.h>

#include <model/bus/EventBus.h>
#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>

#include <gtest/gtest.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElementFactory.h>
#include <kesto/sWritableContext.h>

#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Drops the result of set_value, so a value that did not arrive shows only in a test's later
// checks.
void set(sAttributes* a, const sKey& key, const sValue& value)
{
    static_cast<void>(a->set_value(key, value));
}

// Returns the new child so that calls can be chained: the result of one call is the parent for the
// next level down. With an empty id the attribute is left unset instead of being set to an empty
// string.
sElement* add(sElement* parent, const sType& type, const char* description, const char* id = "")
{
    auto* e = new sElement(type);
    set(e, keys::description, description);
    if (*id)
        set(e, keys::id, id);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. A failed insert is
    // reported and the test goes on.
    EXPECT_EQ(parent->insert(e), 0);
    return e;
}

// Keeps the type names of the events in the order they arrive. The filter is a default-constructed
// sType, through which events of different types reach process, so a test can compare whole
// sequences.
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
    // The folder definition lies inside the user definition, as a folder lies inside the user node
    // in the description. The checks below expect each node to be tied to the definition of its
    // own type.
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
    // Has to come before load: the nodes look for their definitions from the root's fallback, and
    // the ones made by load are expected to have found theirs when it returns.
    tree.get_root()->set_post_fallback(&defs);
    // Subscribed before load and compared as a whole list afterwards, so a second event from load
    // would fail the test as much as a missing one.
    EventNames events(&tree);
    tree.load(&description);

    // Only Processes is marked expanded in the description, yet Processes itself is shown under
    // Me, which has no such mark.
    EXPECT_EQ(control.shape(), "Me[Processes[Sales]]");
    EXPECT_EQ(events.names, std::vector<std::string>{"synchronize_core_event"});
    // The root is not part of the description. It keeps its own type, work_tree, and the
    // description's top element becomes its member 0.
    auto* user = dynamic_cast<lxNode*>(tree.get_root()->get_member(0));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->get_post_fallback(), user_def);
    auto* processes = dynamic_cast<lxNode*>(user->get_member(0));
    // ASSERT stops the test here; the lines below would otherwise call through a null pointer.
    ASSERT_NE(processes, nullptr);
    EXPECT_TRUE(processes->is_expanded());
    EXPECT_EQ(processes->get_post_fallback(), folder_def);
    // The folder inside the folder shares its definition.
    EXPECT_EQ(processes->get_member(0)->get_post_fallback(), folder_def);
    EXPECT_EQ(description.get_n_members(), 1); // the description stays as it was
    EXPECT_TRUE(tree.get_root()->get_type() == types::work_tree);
    // Looks each node up by the id it reports and expects the same pointer back, so an id shared
    // by these two nodes would be noticed.
    for (cTreeNode* n : {static_cast<cTreeNode*>(user), static_cast<cTreeNode*>(processes)})
        EXPECT_EQ(tree.find_node(n->get_id()), n);
}

// A node with a "bitmap" name, for adding to a loaded tree.
lxNode* node_with_bitmap(const char* label, const char* bitmap)
{
    auto* node = new lxNode();
    // The attributes are all set before sync_in runs, the same order the folder test further down
    // keeps. The node is returned without an owner, and the caller has to insert it into a tree.
    node->set_type(types::pxb_folder_node);
    set(node, keys::description, label);
    set(node, keys::bitmap, bitmap);
    node->sync_in();
    return node;
}

TEST(lxTreeTest, NodesOfOneBitmapShowTheImagesOfTheControlThatShowsThemWhenWritten)
{
    sElement description(types::user_node);
    set(&description, keys::description, "Me");
    set(&description, keys::bitmap, "folder");
    set(add(&description, types::pxb_folder_node, "Sales"), keys::bitmap, "folder");

    // A control numbers its images in the order they are first asked for. Here other.bmp takes 0
    // and the folder image gets 1; in the second control the folder image is the first one and
    // gets 0.
    TreeControlRecorder first;
    // The first control's image list holds another image ahead of the tree's.
    static_cast<void>(first.get_image_index("/elsewhere/other.bmp"));
    lxTree tree;
    tree.set_control(&first);
    tree.load(&description);
    ASSERT_EQ(first.shape(), "Me[Sales]");
    auto* user = dynamic_cast<lxNode*>(tree.get_root()->get_member(0));
    ASSERT_NE(user, nullptr);
    auto* sales = dynamic_cast<lxNode*>(user->get_member(0));
    ASSERT_NE(sales, nullptr);
    // N, then Nx, Ns and Nsx, each falling back to N where no file is there: one file here.
    for (int state = 0; state < cTreeNode::image_states; ++state) {
        // get_image gives the file and get_image_index its place in the control's list. The file
        // is compared with the user node's, the index with the number worked out above.
        EXPECT_EQ(sales->get_image(state), user->get_image(0));
        EXPECT_EQ(sales->get_image_index(state), 1);
    }

    // Moved to a control whose image list is empty, the tree writes its nodes there; a node
    // added now takes the new control's index for the same file, not the first one's.
    TreeControlRecorder second;
    tree.set_control(&second);
    user->insert_node(node_with_bitmap("Purchases", "folder"));
    // Purchases was inserted after the control was changed, so the tree is synchronized before the
    // control's shape is read.
    tree.sync(0);
    EXPECT_EQ(second.shape(), "Me[Sales Purchases]");
    auto* purchases = dynamic_cast<lxNode*>(user->get_member(1));
    ASSERT_NE(purchases, nullptr);
    // Three nodes use the bitmap, but the list holds a single entry: the same file is not entered
    // again for each node or state.
    EXPECT_EQ(second.images, std::vector<std::string>{user->get_image(0)});
    for (int state = 0; state < cTreeNode::image_states; ++state) {
        EXPECT_EQ(purchases->get_image(state), user->get_image(0));
        EXPECT_EQ(purchases->get_image_index(state), 0);
    }
    // The second control is declared after the tree and so is destroyed before it. Without this
    // call the tree would still hold a pointer to it during its own destruction. The first control
    // is declared before the tree and outlives it.
    tree.set_control(nullptr);
}

// Writes the tree's top node as tagged text and reads it back as plain elements.
std::unique_ptr<sElement> saved_and_read(lxTree& tree)
{
    std::ostringstream out;
    sWritableContext context(out);
    // Writes member 0 and not the root, so the text starts with the user node. After reading, that
    // node is member 0 of the holder, which is what a later load must be given.
    tree.get_root()->get_member(0)->write(context);
    auto holder = std::make_unique<sElement>();
    sElementFactory factory;
    TaggedElementReceiver receiver(&factory, holder.get(), holder.get(), 1, nullptr);
    TaggedFileReader reader(&receiver);
    std::istringstream in(out.str());
    // A read that ends in another way fails the test, but the holder is still returned with
    // whatever had been read by then.
    EXPECT_EQ(reader.read(in), TaggedDataReceiver::read_done);
    return holder;
}

// Labels of the nodes below the element, expanded ones marked with "+".
std::string outline(const sElement* element)
{
    // Each level starts with its own empty string, so the space goes between siblings and not
    // after an opening bracket. Me expanded, with an expanded Sales over Orders and a collapsed
    // Stock, gives "Me+[Sales+[Orders] Stock]". The element passed in is not named itself, only
    // what lies below it.
    std::string out;
    for (int i = 0; i < element->get_n_members(); ++i) {
        const sElement* child = element->get_member(i);
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        out += (out.empty() ? "" : " ") +
               std::string(child->get_value(keys::description).get_string());
#pragma GCC diagnostic pop
        // Only a value that converts to 1 earns the plus sign; a missing or different value counts
        // as collapsed.
        if (static_cast<long>(child->get_value(keys::expanded)) == 1)
            out += "+";
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        if (child->get_n_members())
            out += "[" + outline(child) + "]";
#pragma GCC diagnostic pop
    }
    return out;
}

TEST(lxTreeTest, ASavedTreeLoadsBackWithTheSameExpandedNodesAndLabels)
{
    sElement description(types::user_node);
    set(&description, keys::description, "Me");
    set(&description, keys::expanded, "1");
    // Neither Sales nor Stock is marked expanded here. Sales is opened later through its node, so
    // the test can tell state changed after loading from state that was merely copied from the
    // description.
    sElement* sales = add(&description, types::pxb_folder_node, "Sales");
    add(sales, types::pxb_folder_node, "Orders");
    sElement* stock = add(&description, types::pxb_folder_node, "Stock");
    add(stock, types::pxb_folder_node, "Bins");

    TreeControlRecorder first_control;
    lxTree first;
    first.set_control(&first_control);
    first.load(&description);
    auto* user = static_cast<cTreeNode*>(first.get_root()->get_member(0));
    // This call is what brings Orders into the saved text: a node's children are written only if
    // it is expanded at that moment.
    ASSERT_TRUE(static_cast<cTreeNode*>(user->get_member(0))->expand()); // Sales
    std::unique_ptr<sElement> saved = saved_and_read(first);
    // Stock stayed collapsed: its children are not in the file.
    EXPECT_EQ(outline(saved.get()), "Me+[Sales+[Orders] Stock]");

    TreeControlRecorder second_control;
    lxTree second;
    second.set_control(&second_control);
    // The holder is only a wrapper, so its first member is loaded. Passing the holder itself would
    // put an extra level on top.
    second.load(saved->get_member(0));
    std::unique_ptr<sElement> again = saved_and_read(second);
    // Saving the second tree must give the same outline as the first, so a round trip neither
    // loses a mark nor adds one.
    EXPECT_EQ(outline(again.get()), outline(saved.get()));
    EXPECT_EQ(second_control.shape(), "Me[Sales[Orders] Stock]");
}

TEST(lxTreeTest, TheFactoryMakesTheNodeClassOfTheType)
{
    // The second argument is the base type. The factory is expected to fall back on it where a
    // type has no node class of its own, so the registrations must come before create_element.
    static_cast<void>(sElement::register_type(types::process_url_node, types::PXB_node));
    static_cast<void>(sElement::register_type(types::support_app_node, types::PXB_node));
    static_cast<void>(sElement::register_type(types::erp_folder_node, types::erp_node));
    // A type known to the factory only through its base: it must come out as a plain erpNode.
    const sType other_erp("erp_menu_line_node");
    static_cast<void>(sElement::register_type(other_erp, types::erp_node));
    const struct
    {
        sType type;
        // A plain function pointer is enough because the lambdas capture nothing. Those using
        // typeid ask for exactly that class, since a dynamic_cast to pxbNode, erpNode or lxNode
        // would also accept a class derived from it.
        bool (*is)(sElement*);
        const char* want;
    } cases[] = {
        {types::process_url_node, [](sElement* e) { return !!dynamic_cast<pxbURL*>(e); }, "pxbURL"},
        {types::support_app_node, [](sElement* e) { return typeid(*e) == typeid(pxbNode); },
         "pxbNode"},
        {types::erp_folder_node, [](sElement* e) { return !!dynamic_cast<erpFolderNode*>(e); },
         "erpFolderNode"},
        {other_erp, [](sElement* e) { return typeid(*e) == typeid(erpNode); }, "erpNode"},
        {types::user_node, [](sElement* e) { return !!dynamic_cast<userNode*>(e); }, "userNode"},
        {sType("some_other_node"), [](sElement* e) { return typeid(*e) == typeid(lxNode); },
         "lxNode"},
    };
    lxNodeFactory factory;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        // The factory hands over a raw pointer, and the unique_ptr deletes the element at the end
        // of each pass.
        std::unique_ptr<sElement> made(factory.create_element(c.type));
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(c.is(made.get()));
        // The element keeps the type that was asked for, even where a more general class was
        // chosen, as with some_other_node made as an lxNode.
        EXPECT_TRUE(made->get_type() == c.type);
    }
}

TEST(lxTreeTest, APathStepOfAKindOfHelpFindsTheHelpNode)
{
    // Makes repository_help_node a kind of help_node. The path below names the derived type while
    // the node in the tree has the base type, so the step matches only if the lookup takes this
    // relation into account.
    static_cast<void>(sElement::register_type(types::repository_help_node, types::help_node));
    lxTree tree;
    auto* process = new lxNode();
    process->set_type(types::process_node);
    set(process, keys::id, "P");
    tree.add_top_node(process);
    auto* help = new lxNode();
    help->set_type(types::help_node);
    set(help, keys::id, "H");
    ASSERT_EQ(process->insert(help), 0);

    sElement path(types::context);
    set(&path, keys::node_type, "process_node");
    set(&path, keys::id, "P");
    auto* step = new sElement(types::context);
    set(step, keys::node_type, "repository_help_node");
    set(step, keys::id, "H");
    ASSERT_EQ(path.insert(step), 0);
    // The outer step finds process P, the inner one looks among its children for H and finds the
    // help node despite the different type name.
    EXPECT_EQ(tree.find_node_by_path(&path), help);
}

TEST(lxTreeTest, PrintPublishesForTheSelectedProcessOrHelpOnly)
{
    class Events : public sSubscriber
    {
    public:
        explicit Events(sPublisher* at) { subscribe(sType(), at); }
        void process(sEvent& event) override
        {
            // Joins type, pathname and description with single spaces. A missing value adds
            // nothing, so a process without an object is seen as "print_process" followed by two
            // spaces.
            seen.push_back(std::string(event.getType()) + " " +
                           event.get_value(keys::pathname).get_string() + " " +
                           event.get_value(keys::description).get_string());
        }
        std::vector<std::string> seen;
    };
    static_cast<void>(sElement::register_type(types::manual_node, types::lx_node));
    static_cast<void>(sElement::register_type(types::process_node, types::lx_node));
    static_cast<void>(sElement::register_type(types::help_node, types::lx_node));
    // The help text has never been opened: only fetching it from the back end gives the
    // object its file, as the help object's fetch does.
    class HelpFetch : public pxbObjectCalls
    {
    public:
        std::optional<bool> fetch_diagram(sAttributes*) override { return std::nullopt; }
        // Writes the path into the object it is given, and the event is expected to carry it.
        // Help_object starts without a pathname, so an event with the path proves that the fetch
        // came before publishing.
        std::optional<bool> fetch_help_text(sAttributes* object) override
        {
            ++fetched;
            set(object, keys::pathname, "/help/h.htm");
            return true;
        }
        void fetch_icons(sAttributes*) override {}
        sElement* get_settings(sAttributes*, const sType&, std::initializer_list<sType>) override
        {
            return nullptr;
        }
        std::string get_cache_directory(sAttributes*, const char*) override { return {}; }
        int fetched = 0;
    } calls;
    // Declared after calls and therefore destroyed before it, so the installed pointer does not
    // outlast the object it points to.
    ScopedService<pxbObjectCalls*> installed(pxb_object_calls(), &calls);
    CoreObject help_object;
    set(&help_object, keys::description, "How to");
    // The cases differ in type and in having an object: a process prints without one, a help node
    // needs one, and a manual node prints nothing even with one.
    const struct
    {
        sType type;
        bool bound;
        std::vector<std::string> want;
    } cases[] = {
        {types::manual_node, true, {}},
        {types::process_node, false, {"print_process  "}},
        {types::help_node, true, {"print_helptext_event /help/h.htm How to"}},
        {types::help_node, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.bound ? " bound" : ""));
        // Declared before the tree, so it outlives it and need not be detached at the end of the
        // pass.
        TreeControlRecorder control;
        lxTree tree;
        tree.set_control(&control);
        auto* node = new lxNode();
        node->set_type(c.type);
        if (c.bound)
            node->set_core_object(&help_object);
        tree.add_top_node(node);
        tree.sync(0);
        tree.select_node(node);
        // Subscribed after select_node, so that events from selecting stay out of the list and
        // only those from print are compared.
        Events events(&tree);
        calls.fetched = 0;
        tree.print();
        EXPECT_EQ(events.seen, c.want);
        // One fetch for the bound help node, none for the other three cases; the counter is reset
        // just before print.
        EXPECT_EQ(calls.fetched, c.type == types::help_node && c.bound ? 1 : 0);
    }
    lxTree empty;
    empty.print(); // nothing selected: nothing happens
}

TEST(lxTreeTest, ErpFoldersAndSessionsOpenOnDoubleClickAndRefuseTheCollapseItBrings)
{
    TreeControlRecorder control;
    lxTree tree;
    tree.set_control(&control);
    CoreObject container;
    auto* folder_object = new CoreObject();
    set(folder_object, keys::activation_event_type, "open_erp_folder");
    ASSERT_EQ(container.insert(folder_object), 0);
    auto* folder = new erpFolderNode();
    folder->set_type(types::erp_folder_node);
    set(folder, keys::id, "F");
    folder->sync_in();
    // The object names the event to publish in activation_event_type; the node itself only carries
    // the id.
    folder->set_core_object(folder_object);
    tree.add_top_node(folder);
    auto* session = new erpSessionNode();
    session->set_type(types::erp_session_node);
    ASSERT_EQ(folder->insert(session), 0);
    tree.sync(0);
    // The folder's id has become its activity code by now, without the test setting that value.
    EXPECT_EQ(folder->get_value(keys::activity_code).get_string(), std::string("F"));
    EXPECT_TRUE(session->is_end_node());

    EventNames events(folder);
    EXPECT_EQ(tree.on_double_click(folder->get_id()), 1);
    EXPECT_TRUE(folder->is_expanded());
    ASSERT_FALSE(events.names.empty());
    // Only the last event is checked, since opening the folder may publish others before it.
    EXPECT_EQ(events.names.back(), "open_erp_folder");
    // The double click leaves a mark that is good for one refusal. The first collapse returns 0
    // and changes nothing, the second returns 1 and closes the folder.
    EXPECT_EQ(tree.on_collapsing(folder->get_id()), 0); // the one after the double click
    EXPECT_TRUE(folder->is_expanded());
    EXPECT_EQ(tree.on_collapsing(folder->get_id()), 1);
    EXPECT_FALSE(folder->is_expanded());
}

TEST(lxTreeTest, TheUserNodeExpandsWithoutFilterAndReportsAtOnceWithoutChildren)
{
    TreeControlRecorder control;
    lxTree tree;
    tree.set_control(&control);
    CoreObject user_object;
    auto* user = new userNode();
    user->set_type(types::user_node);
    user->set_core_object(&user_object);
    tree.add_top_node(user);
    tree.sync(0);
    std::vector<sAttributes*> filtered;
    // Notes each object a filter is asked for and answers that there is none. The list must stay
    // empty although the object is marked filterable.
    ScopedService<lxNode::FilterFinder> finder(lxNode::filter_finder(),
                                               [&](sAttributes* o) -> lxFilter* {
                                                   filtered.push_back(o);
                                                   return nullptr;
                                               });
    set(&user_object, sKey("filterable"), "1");
    EventNames events(user);
    EXPECT_EQ(tree.on_expanding(user->get_id()), 1);
    // The node has no children and nothing to wait for, so both events have arrived by the time
    // on_expanding returns.
    EXPECT_EQ(events.names,
              (std::vector<std::string>{"node_expanding_event", "node_expanded_event"}));
    EXPECT_TRUE(filtered.empty());
}

// Counts loads; the objects' children exist from the start here.
class Loading : public CoreObject
{
public:
    // Counts the call and passes it on, so the walk sees the result CoreObject gives.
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

    static_cast<void>(sElement::register_type(types::pxb_folder_node, types::lx_node));
    lxTree tree;
    auto* folder = new lxNode();
    folder->set_type(types::pxb_folder_node);
    set(folder, keys::id, "F1");
    folder->set_core_object(folder_object);
    ASSERT_EQ(tree.get_root()->insert(folder), 0);
    // Puts a process node under the folder by way of the captured pointer, so the folder must
    // already exist. P2 is there only as a sibling that the search for P1 must not return.
    auto node = [folder](const char* id) {
        auto* n = new lxNode();
        n->set_type(types::process_node);
        set(n, keys::id, id);
        EXPECT_EQ(folder->insert(n), 0);
        return n;
    };
    lxNode* process = node("P1");
    node("P2");

    // Builds a path as nested elements, one per step. A null process_id leaves out the inner step,
    // and the path then ends at the folder.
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
    // F1 with P1 and F1 with P9 each go below the folder and make two loads. F1 alone ends at the
    // folder, and F9 already fails on the first level.
    EXPECT_EQ(folder_object->expands, 2); // once per walk that went below the folder
    EXPECT_EQ(tree.find_node_by_path(nullptr), nullptr);
}

} // namespace
