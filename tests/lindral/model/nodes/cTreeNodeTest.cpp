/*
 * Checks tree nodes and their tree against a recording control by comparing the control's shape,
 * log and number of live items after an action. The fixture builds a small tree, connects it to
 * the control and leaves the test bodies to change it through the nodes or the tree. Where
 * published events matter, a subscriber notes their names beside the control. The tests at the end
 * build their own nodes and trees to cover sibling lookup, the death of a tree and nodes without
 * one.
 */
#include "TreeControlRecorder.h"

#include <model/nodes/cTree.h>
#include <model/nodes/cTreeNode.h>
#include <model/nodes/cTreeNodeSyncer.h>

#include <model/bus/EventBus.h>
#include <model/bus/Vocabulary.h>
#include <model/core/DocumentStamper.h>
#include <model/core/lxEvent.h>
#include <model/core/lxEventFactory.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts the images it is asked to load.
class Node : public cTreeNode
{
public:
    explicit Node(const char* text) { set_text(text); }
    void load_images() override { ++image_loads; }
    int image_loads = 0;
};

// The parent takes the node over when insert answers 0. A failed insert is reported but does not
// end the test, since EXPECT goes on and the pointer is still returned.
Node* add(sElement* parent, const char* label)
{
    auto* node = new Node(label);
    EXPECT_EQ(parent->insert(node), 0);
    return node;
}

Node* add(cTree& tree, const char* label)
{
    auto* node = new Node(label);
    tree.add_top_node(node);
    return node;
}

class EventNames : public sSubscriber
{
public:
    // The empty type subscribes to events of differing types: the expansion test receives four
    // kinds through this one subscription.
    explicit EventNames(sPublisher* at) { subscribe(sType(), at); }
    void process(sEvent& event) override
    {
        names.push_back(static_cast<const char*>(event.getType()));
        // Read while the event is being delivered, so the stamp must already be there. A stamped
        // event that is not an lxEvent counts as false.
        stamped.push_back(event.has_value(keys::stamp, 1) && dynamic_cast<lxEvent*>(&event));
    }
    std::vector<std::string> names;
    std::vector<bool> stamped;
};

// a[b[c d] e] f, shown in a recording control.
class ShownTree : public ::testing::Test
{
protected:
    // The member initializers have added all six nodes before this body runs, so set_control meets
    // a full tree and has to make the items for it.
    ShownTree()
    {
        tree.set_factory(&events);
        tree.set_control(&control);
    }

    lxEventFactory events;
    TreeControlRecorder control; // outlives the tree, which deletes its items there
    cTree tree;
    // Initializers run in declaration order. The tree must stand above the nodes, and each parent
    // above its children.
    Node* a = add(tree, "a");
    Node* b = add(a, "b");
    Node* c = add(b, "c");
    Node* d = add(b, "d");
    Node* e = add(a, "e");
    Node* f = add(tree, "f");
};

TEST_F(ShownTree, AttachingAControlGivesEveryVisibleNodeAnItemInTreeOrder)
{
    EXPECT_EQ(control.shape(), "a[b[c d] e] f");
    for (Node* n : {a, b, c, d, e, f}) {
        EXPECT_NE(n->get_item(), nullptr);
        EXPECT_EQ(n->get_control(), &control);
        EXPECT_EQ(n->get_tree(), &tree);
    }
}

TEST_F(ShownTree, HidingAndShowingTakesTheSubtreeOutAndPutsItBackInPlace)
{
    const struct
    {
        const char* label;
        std::vector<std::pair<Node*, bool>> steps;
        const char* want;
    } cases[] = {
        {"hide a leaf", {{d, false}}, "a[b[c] e] f"},
        {"hide a subtree", {{b, false}}, "a[e] f"},
        {"show it again in its place", {{b, false}, {b, true}}, "a[b[c d] e] f"},
        {"a hidden child stays out when its parent comes back",
         {{c, false}, {b, false}, {b, true}},
         "a[b[d] e] f"},
        {"showing below a hidden parent makes no item", {{b, false}, {c, true}}, "a[e] f"},
        {"the first node", {{a, false}, {a, true}}, "a[b[c d] e] f"},
        {"showing twice changes nothing", {{e, true}, {e, true}}, "a[b[c d] e] f"},
    };
    // The loop variable hides the fixture's node c, which is why the reset below writes this->c.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one tree, so each starts by making all nodes visible again. Without
        // this, a node hidden by one case would be missing from the next.
        for (Node* n : {a, b, this->c, d, e, f})
            cTreeNode::set_visible(n, true);
        for (const auto& [node, visible] : c.steps)
            cTreeNode::set_visible(node, visible);
        EXPECT_EQ(control.shape(), c.want);
    }
}

TEST_F(ShownTree, HiddenNodesHaveNoItems)
{
    cTreeNode::set_visible(b, false);
    EXPECT_FALSE(b->is_visible());
    // A node's own flag is independent of its parent's: c stays visible by its flag but has no
    // item while b is hidden.
    EXPECT_TRUE(c->is_visible());
    for (Node* n : {b, c, d})
        EXPECT_EQ(n->get_item(), nullptr);
    // Six items less those of b, c and d leave a, e and f.
    EXPECT_EQ(control.live_items(), 3u);
}

TEST_F(ShownTree, UpdateRewritesOnlyChangedNodesWithItemsAndClearsTheMark)
{
    control.log.clear();
    b->update(0);
    EXPECT_TRUE(control.log.empty());
    b->set_text("B");
    b->set_changed();
    b->update(0);
    EXPECT_FALSE(b->is_changed());
    // The first update cleared the mark, so this one writes nothing and the log keeps a single
    // entry.
    b->update(0);
    EXPECT_EQ(control.log, std::vector<std::string>{"write B"});
    EXPECT_EQ(control.shape(), "a[B[c d] e] f");
}

TEST_F(ShownTree, SyncerUpdatesTheVisibleChangedNodesOfASubtree)
{
    for (Node* n : {a, b, c, d, e}) {
        n->set_text(std::string(1, char(std::toupper(n->get_text()[0]))));
        n->set_changed();
    }
    cTreeNode::set_visible(d, false);
    cTreeNodeSyncer syncer(0);
    // The walk starts at b and reaches B and C. Node a lies above it and e beside it, so both keep
    // their old text in the control, and the hidden d keeps its mark.
    b->apply_and_recurse(syncer);
    EXPECT_EQ(control.shape(), "a[B[C] e] f");
    EXPECT_TRUE(a->is_changed());
    EXPECT_TRUE(d->is_changed());
}

TEST_F(ShownTree, ImagesAreLoadedOnTheFirstWriteAndAgainAfterTheMarkIsCleared)
{
    // This one load happened while the fixture attached the control. Later writes load nothing
    // until the mark is cleared.
    EXPECT_EQ(b->image_loads, 1);
    b->update_item(&tree, 0);
    EXPECT_EQ(b->image_loads, 1);
    b->clear_images_loaded();
    b->update_item(&tree, 0);
    EXPECT_EQ(b->image_loads, 2);
}

TEST_F(ShownTree, ImageNamesAreLookedUpInTheControlsList)
{
    b->set_image(0, "folder.bmp");
    b->set_image(1, "open.bmp");
    c->set_image(0, "open.bmp");
    EXPECT_EQ(b->get_image(1), "open.bmp");
    // The indices belong to the control's list, not to the node: folder.bmp is entry 0 and
    // open.bmp entry 1, so c gets 1 for its slot 0. A slot without a name gives -1.
    EXPECT_EQ(b->get_image_index(0), 0);
    EXPECT_EQ(b->get_image_index(1), 1);
    EXPECT_EQ(c->get_image_index(0), 1);
    EXPECT_EQ(c->get_image_index(2), -1);
    // A slot outside the range is ignored and reads back as an empty name.
    b->set_image(4, "out_of_range.bmp");
    EXPECT_EQ(b->get_image(4), "");
    Node loose("loose");
    loose.set_image(0, "x.bmp");
    // Without a tree there is no control whose list could hold the name, hence -1.
    EXPECT_EQ(loose.get_image_index(0), -1);
}

TEST_F(ShownTree, ExpandingPublishesAroundTheControlsExpansion)
{
    EventNames events(b);
    control.log.clear();
    EXPECT_TRUE(b->expand());
    EXPECT_TRUE(b->is_expanded());
    EXPECT_EQ(events.names,
              (std::vector<std::string>{"node_expanding_event", "node_expanded_event"}));
    EXPECT_EQ(control.log, (std::vector<std::string>{"expand b", "write b"}));

    b->collapse_all();
    EXPECT_FALSE(b->is_expanded());
    // The two expansion events are still at the front of the list, so only the last two names are
    // compared.
    EXPECT_EQ(std::vector<std::string>(events.names.end() - 2, events.names.end()),
              (std::vector<std::string>{"node_collapsing_event", "node_collapsed_event"}));

    a->expand_all();
    for (Node* n : {a, b, c, d, e})
        EXPECT_TRUE(n->is_expanded());
    EXPECT_FALSE(f->is_expanded());
    a->collapse_all();
    for (Node* n : {a, b, c, d, e})
        EXPECT_FALSE(n->is_expanded());
}

TEST_F(ShownTree, NodeEventsCarryTheActiveDocumentsStamp)
{
    class Stamper : public DocumentStamper
    {
        // Marks the element it is given, so the subscriber can tell that the event passed through
        // the installed stamper.
        void stamp(sElement* e) override { static_cast<void>(e->set_value(keys::stamp, 2L)); }
    } stamper;
    document_stamper().install(&stamper);
    EventNames events(c);
    EXPECT_TRUE(c->on_left_double_click());
    // Must be an ASSERT, because the next line reads the first entry.
    ASSERT_EQ(events.names, std::vector<std::string>{"node_left_double_click_event"});
    EXPECT_TRUE(events.stamped[0]);
}

TEST_F(ShownTree, ShowSelectsAndScrollsToTheItem)
{
    cTreeNode::set_visible(e, false);
    control.log.clear();
    c->show();
    d->select();
    e->show();
    // Showing c writes, selects and scrolls; selecting d does the same without scrolling. The
    // hidden e has no item and leaves no entry.
    EXPECT_EQ(control.log,
              (std::vector<std::string>{"write c", "select c", "see c", "write d", "select d"}));
}

TEST_F(ShownTree, SelectingMovesTheSelectionAndADeletedNodeIsForgotten)
{
    EXPECT_EQ(tree.get_selected_node(), nullptr);
    tree.select_node(c);
    tree.select_node(d);
    EXPECT_EQ(tree.get_selected_node(), d);
    EXPECT_FALSE(c->is_selected());
    EXPECT_TRUE(d->is_selected());
    // The selected node d is a child of b and dies with it, so the tree must drop a selection that
    // lies below the destroyed node.
    ASSERT_EQ(a->destroy(b), 0);
    EXPECT_EQ(tree.get_selected_node(), nullptr);
    EXPECT_EQ(control.shape(), "a[e] f");
}

TEST_F(ShownTree, ChangingTheControlMovesTheItems)
{
    cTreeNode::set_visible(e, false);
    TreeControlRecorder other;
    tree.set_control(&other);
    EXPECT_EQ(control.live_items(), 0u);
    EXPECT_EQ(other.shape(), "a[b[c d]] f");
    // The second control is a local that dies before the fixture's tree. Detaching it here keeps
    // the tree from deleting items in a dead control.
    tree.set_control(nullptr);
    EXPECT_EQ(other.live_items(), 0u);
    EXPECT_EQ(a->get_item(), nullptr);
}

TEST(cTreeNodeTest, ThePreviousVisibleSiblingFollowsInsertionsRemovalsAndHiding)
{
    cTreeNode parent;
    std::vector<cTreeNode*> children;
    for (const char* label : {"a", "b", "c", "d", "e"}) {
        auto* child = new Node(label);
        parent.insert_node(child);
        children.push_back(child);
    }
    // A dash stands for no previous visible sibling.
    auto before = [](cTreeNode* node) {
        cTreeNode* sibling = node->previous_visible_sibling();
        return sibling ? sibling->get_text() : std::string("-");
    };
    EXPECT_EQ(before(children[0]), "-");
    EXPECT_EQ(before(children[3]), "c");
    EXPECT_EQ(children[4]->index_in_parent(), 4);
    // New siblings at the front and in the middle move the others along.
    auto* front = new Node("front");
    parent.insert_node_at(front, 0);
    auto* middle = new Node("middle");
    parent.insert_node_at(middle, 3);
    EXPECT_EQ(before(children[0]), "front");
    EXPECT_EQ(before(children[2]), "middle");
    EXPECT_EQ(before(middle), "b");
    // The order is now front a b middle c d e, which puts e at 6.
    EXPECT_EQ(children[4]->index_in_parent(), 6);
    // A plain element among them is no sibling node; a hidden node is passed over.
    ASSERT_EQ(parent.insert_at(new sElement(), 5), 0);
    children[2]->set_visible(false);
    // Going back from d, the walk passes the plain element and the hidden c and stops at middle.
    EXPECT_EQ(before(children[3]), "middle");
    parent.destroy_node(children[1]);
    EXPECT_EQ(before(middle), "a");
    // The plain element had moved e to 7, and destroying b brings it back to 6.
    EXPECT_EQ(children[4]->index_in_parent(), 6);
    EXPECT_EQ(before(children[4]), "d");
    // Taken out, a node has no place.
    static_cast<void>(parent.remove(children[4]));
    EXPECT_EQ(children[4]->index_in_parent(), -1);
    EXPECT_EQ(children[4]->previous_visible_sibling(), nullptr);
    // Removing hands the node back to the caller, so the parent will not delete it.
    delete children[4];
}

TEST(cTreeTest, DyingTreeDeletesItsItemsFromTheControl)
{
    TreeControlRecorder control;
    {
        // The inner scope ends the tree's life while the control is still there to be asked.
        cTree tree;
        tree.set_control(&control);
        Node* top = add(tree, "top");
        add(top, "child");
        top->update_item(&tree, 0);
        // Only top was written, so its child has no item yet.
        EXPECT_EQ(control.live_items(), 1u);
        tree.select_node(top);
    }
    EXPECT_EQ(control.live_items(), 0u);
    EXPECT_EQ(control.trees_forgotten, 1);
}

TEST(cTreeTest, TheRootIsUntypedAndNodesOutsideATreeHaveNone)
{
    cTree tree;
    EXPECT_TRUE(tree.get_root()->get_type() == sType());
    Node loose("loose");
    EXPECT_EQ(loose.get_tree(), nullptr);
    loose.update_item(nullptr, 0); // no control: nothing to insert into
    EXPECT_EQ(loose.get_item(), nullptr);
}

} // namespace
