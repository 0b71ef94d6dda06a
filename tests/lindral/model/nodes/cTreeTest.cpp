// The tree binding: ids and the id map, lazy writes through the syncer, the children flag, the
// selection, Expand All with its question, dispatch by id, events over the metamodel, and what a
// node leaving its tree (removed, destroyed, dying with its parent, hidden) leaves behind.

#include "TreeControlRecorder.h"

#include <model/nodes/cTree.h>
#include <model/nodes/cTreeNode.h>
#include <model/nodes/cTreeNodeSyncer.h>
#include <model/nodes/sFinder.h>

#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/bus/sSubscriber.h>
#include <model/core/lxEventFactory.h>

#include <platform/Prompt.h>

#include <support/PromptRecorder.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Node : public cTreeNode
{
public:
    explicit Node(const char* text, const sType& type = sType()) : cTreeNode(type)
    {
        set_text(text);
    }
    // Overwrites the inherited tree pointer directly, without registering the node or touching the
    // map.
    void tree_for_test(cTree* owner) { tree = owner; }
};

Node* add(cTreeNode* parent, const char* text, const sType& type = sType())
{
    auto* node = new Node(text, type);
    EXPECT_EQ(parent->insert(node), 0);
    return node;
}

Node* add(cTree& tree, const char* text, const sType& type = sType())
{
    auto* node = new Node(text, type);
    tree.add_top_node(node);
    return node;
}

// A key that was never set reads as an empty string, which the tests tell apart from a stored "0".
std::string text(const sElement* element, const sKey& key)
{
    return element->get_value(key).get_string();
}

// Both lists grow by one entry per event, so equal positions belong to the same event.
class EventTypes : public sSubscriber
{
public:
    explicit EventTypes(sPublisher* at) { subscribe(sType(), at); }
    void process(sEvent& event) override
    {
        names.push_back(static_cast<const char*>(event.getType()));
        values.push_back(event.get_value(keys::description).get_string());
    }
    std::vector<std::string> names;
    std::vector<std::string> values;
};

// top[mid[leaf]] other, shown and written.
class Written : public ::testing::Test
{
protected:
    // Attaching and syncing fill the log with writes. Clearing it leaves a test only the entries
    // of its own actions.
    Written()
    {
        tree.set_control(&control);
        tree.sync(0);
        control.log.clear();
    }

    // Declared before the tree and so destroyed after it, because a dying tree still deletes its
    // items in the control.
    TreeControlRecorder control;
    cTree tree;
    Node* top = add(tree, "top");
    Node* mid = add(top, "mid");
    Node* leaf = add(mid, "leaf");
    Node* other = add(tree, "other");
};

// The counter is shared by all trees and by nodes outside any tree. Only differences are compared,
// since nodes made earlier in the same process have already used up ids.
TEST(cTreeTest, IdsRiseByOnePerNodeOfAnyTree)
{
    cTree first;
    cTree second;
    Node* a = add(first, "a");
    Node* b = add(second, "b");
    Node* c = add(a, "c");
    Node loose("loose");
    EXPECT_EQ(b->get_id(), a->get_id() + 1);
    EXPECT_EQ(c->get_id(), a->get_id() + 2);
    EXPECT_EQ(loose.get_id(), a->get_id() + 3);
    EXPECT_GT(a->get_id(), 0);
}

TEST_F(Written, TheMapNamesRegisteredVisibleNodesOnly)
{
    for (Node* n : {top, mid, leaf, other}) {
        EXPECT_EQ(tree.find_node(n->get_id()), n);
        EXPECT_EQ(n->get_tree(), &tree);
    }
    EXPECT_EQ(tree.find_node(-1), nullptr);
    EXPECT_EQ(tree.find_node(other->get_id() + 1000), nullptr);
    Node loose("loose");
    // An unattached node has an id like any other, but that does not make it part of a tree.
    EXPECT_FALSE(tree.contains(&loose));

    // Registering a mapped node again changes nothing: the tree pointer is not even written.
    mid->tree_for_test(nullptr);
    tree.register_node(mid);
    EXPECT_EQ(mid->get_tree(), nullptr);
    EXPECT_EQ(tree.find_node(mid->get_id()), mid);
    // Puts the pointer back so that the fixture takes down a consistent tree.
    mid->tree_for_test(&tree);
}

TEST_F(Written, HidingTakesTheSubtreeOutOfTheMapAndShowingPutsItBack)
{
    cTreeNode::set_visible(mid, false);
    EXPECT_EQ(tree.find_node(mid->get_id()), nullptr);
    // The leaf's own flag is still set; it leaves the map because its parent is hidden and returns
    // together with it.
    EXPECT_EQ(tree.find_node(leaf->get_id()), nullptr);
    EXPECT_EQ(mid->get_tree(), &tree); // still registered
    EXPECT_EQ(control.shape(), "top other");

    control.log.clear();
    cTreeNode::set_visible(mid, false); // hiding a hidden node deletes nothing
    EXPECT_TRUE(control.log.empty());

    cTreeNode::set_visible(mid, true);
    EXPECT_EQ(tree.find_node(leaf->get_id()), leaf);
    EXPECT_EQ(control.shape(), "top[mid[leaf]] other");
}

TEST_F(Written, ANewChildGetsItsItemAtTheNextSyncOrParentUpdate)
{
    const struct
    {
        const char* label;
        bool by_sync;
    } cases[] = {{"syncer over the parent", true}, {"parent update", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Node* child = add(mid, "new");
        EXPECT_EQ(child->get_item(), nullptr);
        EXPECT_EQ(control.shape(), "top[mid[leaf]] other");
        tree.sync(0); // reaches no further than the unchanged top
        EXPECT_EQ(child->get_item(), nullptr);
        if (c.by_sync) {
            cTreeNodeSyncer syncer(0);
            // Starting at mid gets past the unchanged top, where the walk from the root stops.
            mid->apply(syncer);
        } else {
            mid->update(0);
            child->update(0);
        }
        EXPECT_EQ(control.shape(), "top[mid[leaf new]] other");
        // Restores the starting shape for the next case.
        ASSERT_EQ(mid->destroy(child), 0);
    }
}

TEST_F(Written, AChangedGrandchildUnderAnUnchangedParentIsNotRewrittenBySync)
{
    leaf->set_text("LEAF");
    tree.sync(0);
    // The walk does not go below the unchanged nodes above leaf, so its new text stays unwritten
    // until leaf is updated directly.
    EXPECT_TRUE(control.entries("write").empty());
    leaf->update(0);
    EXPECT_EQ(control.entries("write"), std::vector<std::string>{"write LEAF"});
}

TEST_F(Written, TheChildrenFlagShowsAButtonUntilAnExpansionFindsNoVisibleChild)
{
    auto item = [](cTreeNode* n) { return TreeControlRecorder::from(n->get_item()); };
    // Before the first expansion nobody knows whether children will be loaded, so the button is
    // shown even for a node that has none.
    EXPECT_TRUE(item(other)->button); // never expanded, no children
    EXPECT_TRUE(item(leaf)->button);
    ASSERT_TRUE(other->expand());
    EXPECT_FALSE(item(other)->button); // expanded, nothing found
    ASSERT_TRUE(other->collapse());
    EXPECT_FALSE(item(other)->button); // was expanded stays

    ASSERT_TRUE(mid->expand());
    EXPECT_TRUE(item(mid)->button);
    cTreeNode::set_visible(leaf, false);
    // The flag follows at once, without a sync in between: mid has been expanded, and no visible
    // child is left.
    EXPECT_FALSE(item(mid)->button); // its one child is hidden
}

TEST_F(Written, StateAttributesAndImagesFollowExpansionAndSelection)
{
    // Gives each state its own image, so that a wrong state shows up as a wrong index.
    for (int s = 0; s < cTreeNode::image_states; ++s)
        mid->set_image(s, ("state" + std::to_string(s) + ".png").c_str());
    const auto image = [&] { return TreeControlRecorder::from(mid->get_item())->image; };
    // Expansion counts 1 and selection 2 in the state: expanding gives 1, selecting on top of it
    // 3, collapsing leaves 2, and deselecting 0. The selected value is empty until the node is
    // first selected, and "0" after it is deselected.
    const struct
    {
        const char* step;
        int state;
        const char* expanded;
        const char* children_written;
        const char* selected;
    } steps[] = {
        {"expand", 1, "1", "1", ""},
        {"select", 3, "1", "1", "1"},
        {"collapse", 2, "0", "0", "1"},
        {"deselect", 0, "0", "0", "0"},
    };
    // The steps build on one another, so their order is part of the test.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        const std::string step = s.step;
        if (step == "expand")
            ASSERT_TRUE(mid->expand());
        else if (step == "select")
            tree.select_node(mid);
        else if (step == "collapse")
            ASSERT_TRUE(mid->collapse());
        else
            tree.select_node(nullptr);
        EXPECT_EQ(mid->get_state(), s.state);
        EXPECT_EQ(image(), mid->get_image_index(s.state));
        EXPECT_EQ(text(mid, keys::expanded), s.expanded);
        EXPECT_EQ(text(mid, keys::should_children_be_written), s.children_written);
        EXPECT_EQ(text(mid, keys::selected), s.selected);
    }
    // Collapsing resets the expanded state but not the record that the node was once expanded.
    EXPECT_TRUE(mid->was_expanded());
}

TEST_F(Written, AMaskedBoldNodeShowsBothAndSelectingWithoutItemChangesNothing)
{
    mid->set_masked(true);
    mid->set_bold(true);
    mid->update(0);
    EXPECT_TRUE(TreeControlRecorder::from(mid->get_item())->masked);
    EXPECT_TRUE(TreeControlRecorder::from(mid->get_item())->bold);
    EXPECT_EQ(text(mid, keys::masked), "1");

    Node* unwritten = add(mid, "unwritten");
    // The call answers true although there is no item to select. The node must not be marked as
    // selected, since the control shows nothing of it.
    EXPECT_TRUE(unwritten->select());
    EXPECT_FALSE(unwritten->is_selected());
    EXPECT_TRUE(unwritten->get_value(keys::selected).is_empty());
    EXPECT_TRUE(control.entries("select").empty());
}

TEST_F(Written, ItemStateCarriesBoldAndTheOverlayUnderItsMask)
{
    // Bold gives 0x0010 and masked 0x0100, so both together give 0x0110. The mask stays 0xFF10
    // throughout and covers both bits, which lets a cleared flag be taken away as well as a set
    // one be added.
    const struct
    {
        bool bold;
        bool masked;
        int want;
    } cases[] = {
        {false, false, 0}, {true, false, 0x0010}, {false, true, 0x0100}, {true, true, 0x0110}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        leaf->set_bold(c.bold);
        leaf->set_masked(c.masked);
        // Starting at -1 shows that both results are written; a start at 0 would hide a missing
        // write in the first case.
        int flags = -1;
        int mask = -1;
        leaf->item_state(&flags, &mask);
        EXPECT_EQ(flags, c.want);
        EXPECT_EQ(mask, 0xFF10);
    }
}

TEST_F(Written, SelectionRedrawsTheControlOnlyForAnItemInView)
{
    const struct
    {
        const char* label;
        bool top_expanded;
        std::vector<std::string> want;
    } cases[] = {{"parent collapsed", false, {}}, {"parent expanded", true, {"redraw"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Selecting the node that is already selected sends nothing, so the selection is dropped
        // first to make selecting leaf a real change in both rounds.
        tree.select_node(nullptr);
        // Set on the recorder's items directly, which leaves the nodes' own state alone. An item
        // is in view only if all items above it are expanded: with top collapsed, leaf is out of
        // view although mid is open.
        TreeControlRecorder::from(top->get_item())->expanded = c.top_expanded;
        TreeControlRecorder::from(mid->get_item())->expanded = true;
        control.log.clear();
        tree.select_node(leaf);
        // Selecting logs other entries too, so the redraws are picked out before comparing.
        std::vector<std::string> redraws;
        for (const std::string& entry : control.log)
            if (entry == "redraw")
                redraws.push_back(entry);
        EXPECT_EQ(redraws, c.want);
    }
}

TEST_F(Written, TheTreeShowsFocusesAndRedrawsItsControl)
{
    tree.show(false);
    tree.show(true);
    tree.set_focus();
    tree.redraw();
    EXPECT_EQ(control.log, (std::vector<std::string>{"hide", "show", "focus", "redraw"}));
    cTree bare;
    bare.show(true); // without a control nothing happens
    bare.redraw();
}

TEST_F(Written, SelectingTheSelectedNodeAgainSendsNothing)
{
    tree.select_node(leaf);
    control.log.clear();
    tree.select_node(leaf);
    EXPECT_TRUE(control.log.empty());
}

TEST_F(Written, ExpandAllAsksOnTheLargeTreesOnly)
{
    const struct
    {
        const char* type;
        bool asks;
    } cases[] = {
        {"user_node", true},
        {"pxb_folder_node", true},
        {"erp_root_node", true},
        {"erp_node", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // Both answers are tried for the types without a question as well, where the answer must
        // make no difference.
        for (int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(std::string(c.type) + (answer == IDYES ? " yes" : " no"));
            // An empty name in the table stands for a node without a type.
            const sType type = *c.type ? sType(c.type) : sType();
            Node* root = add(tree, "root", type);
            Node* child = add(root, "child");
            tree.sync(0);
            PromptRecorder prompts(answer);
            tree.expand(root->get_id());
            // Must be an ASSERT, because the first prompt is read below.
            ASSERT_EQ(prompts.shown.size(), c.asks ? 1u : 0u);
            // Only a question answered with no keeps the nodes closed. The child is checked as
            // well, since the expansion goes down the whole subtree.
            const bool expands = !c.asks || answer == IDYES;
            EXPECT_EQ(root->is_expanded(), expands);
            EXPECT_EQ(child->is_expanded(), expands);
            if (c.asks) {
                const Prompt& asked = prompts.shown[0];
                EXPECT_EQ(asked.text(), "You are about to expand the entire tree. This can take "
                                        "a very long time. Are you sure you want to continue?");
                ASSERT_EQ(asked.buttons().size(), 2u);
                EXPECT_EQ(asked.buttons()[0].id, IDYES);
                EXPECT_EQ(asked.buttons()[1].id, IDNO);
                // The default is no, so confirming the question without choosing starts no long
                // expansion.
                EXPECT_EQ(asked.default_id(), IDNO);
                EXPECT_TRUE(asked.icon() == Prompt::Icon::question);
            }
            // Removes the round's nodes so that the next one does not work beside them.
            ASSERT_EQ(tree.get_root()->destroy(root), 0);
        }
    }
}

// Loads a child while it expands, as work-tree nodes do.
class Loading : public Node
{
public:
    using Node::Node;
    bool on_expanding() override
    {
        // Loads one child, and only if there is none yet. The depth limit ends the chain: nodes at
        // depth 0, 1 and 2 load a child, the one at depth 3 does not.
        if (get_n_members() == 0 && depth < 3) {
            auto* child = new Loading("loaded");
            child->depth = depth + 1;
            static_cast<void>(insert(child));
        }
        return Node::on_expanding();
    }
    int depth = 0;
};

TEST_F(Written, ExpandAllReachesTheChildrenLoadedOnTheWay)
{
    auto* user = new Loading("user", types::user_node);
    tree.add_top_node(user);
    PromptRecorder yes(IDYES);
    user->expand_all();
    int expanded_levels = 0;
    // Follows the first child down to the node without members. Each expanded level adds 1, and
    // depths 0 to 3 make four.
    for (sElement* at = user; at; at = at->get_n_members() ? at->get_member(0) : nullptr)
        expanded_levels += static_cast<cTreeNode*>(at)->is_expanded();
    EXPECT_EQ(expanded_levels, 4);
}

TEST_F(Written, AnIdWithoutNodeExpandsOrCollapsesTheWholeTreeWithoutQuestion)
{
    auto* user = add(tree, "user", types::user_node);
    // If the question were asked, this answer would stop the expansion, so the expanded nodes
    // below confirm again that none came up.
    PromptRecorder no(IDNO);
    tree.expand(-1);
    EXPECT_TRUE(no.shown.empty());
    for (Node* n : {top, mid, leaf, other, user})
        EXPECT_TRUE(n->is_expanded());
    // An id that no node holds counts the same as -1.
    tree.collapse(123456789);
    for (Node* n : {top, mid, leaf, other, user})
        EXPECT_FALSE(n->is_expanded());
}

TEST_F(Written, NotificationsReachTheNodeByIdAndNothingElse)
{
    EventTypes events(mid);
    const long id = mid->get_id();
    // Lies well above the ids handed out so far, so no node answers to it.
    const long gone = other->get_id() + 1000;
    const struct
    {
        const char* name;
        // Lambdas without captures convert to plain function pointers, which lets one table hold
        // the different notifications.
        int (*call)(cTree&, long);
        const char* event;
    } cases[] = {
        {"double click", [](cTree& t, long i) { return t.on_double_click(i); },
         "node_left_double_click_event"},
        {"begin drag", [](cTree& t, long i) { return t.on_begin_drag(i); }, "drag_xml_event"},
        {"expanding", [](cTree& t, long i) { return t.on_expanding(i); }, "node_expanding_event"},
        {"expanded", [](cTree& t, long i) { return t.on_expanded(i); }, "node_expanded_event"},
        {"collapsing", [](cTree& t, long i) { return t.on_collapsing(i); },
         "node_collapsing_event"},
        {"collapsed", [](cTree& t, long i) { return t.on_collapsed(i); }, "node_collapsed_event"},
        {"deleted", [](cTree& t, long i) { return t.on_deleted(i); }, "node_deleted_event"},
        {"returned", [](cTree& t, long i) { return t.on_returned(i); }, "node_returned_event"},
        {"selection", [](cTree& t, long i) { return t.on_sel_changed(i, -1); },
         "node_selected_event"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.names.clear();
        // An id without a node answers 0 and publishes nothing; a known id answers 1 and publishes
        // exactly one event at that node.
        EXPECT_EQ(c.call(tree, gone), 0);
        EXPECT_TRUE(events.names.empty());
        EXPECT_EQ(c.call(tree, id), 1);
        EXPECT_EQ(events.names, std::vector<std::string>{c.event});
    }
    // Besides publishing, two of the notifications leave state behind: the double click is
    // remembered, and the selection change makes mid the tree's selected node.
    EXPECT_TRUE(mid->was_double_clicked());
    EXPECT_EQ(tree.get_selected_node(), mid);
}

TEST_F(Written, ReturnPublishesThenTogglesTheItem)
{
    control.log.clear();
    EXPECT_EQ(tree.on_returned(top->get_id()), 1);
    EXPECT_EQ(control.entries("toggle"), std::vector<std::string>{"toggle top"});
    // The item started out collapsed, so a single toggle leaves it expanded.
    EXPECT_TRUE(top->is_expanded());
}

TEST(cTreeTest, EventsAreMadeByTheFactoryOverTheMetamodelsDefinition)
{
    sElement metamodel;
    auto* definition = new sElement(types::node_expanded_event);
    static_cast<void>(definition->set_value(keys::description, sValue("from the metamodel")));
    ASSERT_EQ(metamodel.insert(new sElement(sType("holder"))), 0);
    // The definition sits one level below the top, so a search of the direct members alone would
    // miss it.
    ASSERT_EQ(metamodel.get_member(0)->insert(definition), 0);
    // Declared after the metamodel and so gone before it, which keeps the service from pointing at
    // a dead element.
    ScopedService<sElement*> definitions(cTree::metamodel(), &metamodel);

    lxEventFactory factory;
    cTree tree;
    Node* node = add(tree, "n");
    EventTypes events(node);
    ASSERT_TRUE(node->on_expanded()); // no factory: a plain event
    tree.set_factory(&factory);
    ASSERT_TRUE(node->on_expanded());
    // The first event carries no description because no factory was set; the second takes it over
    // from the definition.
    EXPECT_EQ(events.values, (std::vector<std::string>{"", "from the metamodel"}));
}

TEST(cTreeTest, ATreeSearchesTheMetamodelOncePerEventType)
{
    // A definition added after the tree first searched for the type is not seen by that tree:
    // the search, which visits the whole metamodel when it finds nothing, is not repeated for
    // every event. Another metamodel, or another tree, searches again.
    sElement metamodel;
    ScopedService<sElement*> definitions(cTree::metamodel(), &metamodel);
    lxEventFactory factory;
    // Adds a fresh node on each call and listens to it alone, so the result holds exactly one
    // description, which is empty if no definition was used.
    const auto made = [&](cTree& tree) {
        tree.set_factory(&factory);
        Node* node = add(tree, "n");
        EventTypes events(node);
        EXPECT_TRUE(node->on_expanded());
        return events.values;
    };
    cTree tree;
    // Nothing is defined yet, and the tree keeps this empty result for the type.
    EXPECT_EQ(made(tree), std::vector<std::string>{""});
    auto* definition = new sElement(types::node_expanded_event);
    static_cast<void>(definition->set_value(keys::description, sValue("from the metamodel")));
    ASSERT_EQ(metamodel.insert(definition), 0);
    EXPECT_EQ(made(tree), std::vector<std::string>{""});
    cTree next;
    EXPECT_EQ(made(next), std::vector<std::string>{"from the metamodel"});
    sElement other;
    auto* other_definition = new sElement(types::node_expanded_event);
    static_cast<void>(other_definition->set_value(keys::description, sValue("from another")));
    ASSERT_EQ(other.insert(other_definition), 0);
    ScopedService<sElement*> replaced(cTree::metamodel(), &other);
    // This tree had kept an empty result for the old metamodel. The new description shows that the
    // result is tied to the metamodel it came from.
    EXPECT_EQ(made(tree), std::vector<std::string>{"from another"});
}

TEST(cTreeTest, FinderTakesTheMatchWithTheOrdinal)
{
    sElement top;
    for (const char* type : {"x", "y", "x"})
        ASSERT_EQ(top.insert(new sElement(sType(type))), 0);
    // Ordinals count matches from 0, and -1 takes the first. For x, ordinal 1 skips the y and
    // gives member 2, while ordinal 2 finds nothing. The empty type matches any element and the
    // walk begins at top itself, so there ordinal 0 is top and ordinal 1 is member 0.
    const struct
    {
        const char* type;
        int ordinal;
        int want; // member index, -1 none
    } cases[] = {{"x", -1, 0}, {"x", 0, 0}, {"x", 1, 2}, {"x", 2, -1}, {"y", 0, 1}, {"", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.ordinal));
        sElement* found = &top; // the finder empties the slot first
        sFinder finder(&found, *c.type ? sType(c.type) : sType(), c.ordinal);
        top.apply_and_recurse(finder);
        EXPECT_EQ(found, c.want < 0 ? nullptr : top.get_member(c.want));
    }
}

// The three ways differ in who deletes the child: after remove the caller does, destroy does it
// itself, and a plain delete has to take the node out of its parent on the way.
TEST_F(Written, ANodeLeavingItsTreeIsNeverItsSelection)
{
    const struct
    {
        const char* how;
        void (*leave)(Node* parent, Node* child);
    } cases[] = {
        {"removed",
         [](Node* p, Node* c) {
             ASSERT_EQ(p->remove(c), 0);
             delete c;
         }},
        {"destroyed", [](Node* p, Node* c) { ASSERT_EQ(p->destroy(c), 0); }},
        {"deleted", [](Node*, Node* c) { delete c; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Node* child = add(mid, "child");
        Node* grandchild = add(child, "grandchild");
        tree.sync(0);
        // The selection lies below the node that leaves, so clearing it takes more than a
        // comparison with that node.
        tree.select_node(grandchild);
        // Taken beforehand, since the nodes are gone once the case has run. The old ids must then
        // find nothing and dispatch nothing.
        const long ids[] = {child->get_id(), grandchild->get_id()};
        c.leave(mid, child);
        EXPECT_EQ(tree.get_selected_node(), nullptr);
        for (long id : ids) {
            EXPECT_EQ(tree.find_node(id), nullptr);
            EXPECT_EQ(tree.on_expanding(id), 0);
        }
        EXPECT_EQ(control.shape(), "top[mid[leaf]] other");
        tree.select_node(leaf); // the old selection is not touched
    }
}

TEST_F(Written, NodesDyingWithTheirParentLeaveTheMapAndTheControl)
{
    // The ids must be read before the delete, as the nodes cannot be asked afterwards.
    const long ids[] = {top->get_id(), mid->get_id(), leaf->get_id()};
    tree.select_node(leaf);
    delete top; // mid and leaf die in its destructor
    for (long id : ids) {
        EXPECT_EQ(tree.find_node(id), nullptr);
        EXPECT_EQ(tree.on_sel_changed(id, -1), 0);
    }
    EXPECT_EQ(tree.get_selected_node(), nullptr);
    EXPECT_EQ(control.shape(), "other");
    // Only the item of other is left; those of top, mid and leaf were deleted with their nodes.
    EXPECT_EQ(control.live_items(), 1u);
}

// Hides itself while it expands, as a filtered node does.
class Filtered : public Node
{
public:
    using Node::Node;
    bool on_expanding() override
    {
        // The base runs first, while the node still has its item. Its result is passed on
        // unchanged, so hiding does not by itself cancel the expansion.
        const bool result = Node::on_expanding();
        set_visible(false);
        return result;
    }
};

TEST_F(Written, ANodeHiddenWhileItExpandsIsNotExpandedInTheControl)
{
    auto* filtered = new Filtered("filtered");
    ASSERT_EQ(top->insert(filtered), 0);
    add(filtered, "inside");
    tree.sync(0);
    control.log.clear();
    // The expansion still answers true, but the item vanished halfway through, so nothing may be
    // expanded in the control.
    ASSERT_TRUE(filtered->expand());
    EXPECT_TRUE(control.entries("expand").empty());
    // One entry, for the hidden node itself; its child gets none of its own.
    EXPECT_EQ(control.entries("delete"), std::vector<std::string>{"delete filtered"});
    EXPECT_EQ(control.shape(), "top[mid[leaf]] other");
}

} // namespace
