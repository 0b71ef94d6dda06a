/*
 * Drives a shown tree control by mouse, keyboard and direct calls, and checks which callbacks
 * reach its nodes, in what order, and what the view shows afterwards. The fixture builds a small
 * tree of logging nodes, attaches it to the control and shows both in a frame; a test then acts
 * and compares the shared log with an exact list. Because the nodes write to one log, the order
 * across nodes is checked too. A selection can act later, through a timer, so a test must know
 * whether it has acted before it clears or reads the log.
 */
#include "PaneTestKit.h"

#include <panes/cTreeCtrl.h>

#include <shell/CommandIds.h>

#include <model/nodes/cTree.h>
#include <model/nodes/cTreeNode.h>
#include <model/nodes/cTreeNodeSyncer.h>
#include <model/status/cWaitCursor.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QImage>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace pane_test;

namespace {

using Log = std::vector<std::string>;

// A node that logs what the tree tells it ("expanding:A"), with "+busy" when a wait cursor
// lived at the time, and answers expansions as it is told.
class Probe : public cTreeNode
{
public:
    // The log is kept by reference and callbacks write to it, so it has to outlive the nodes.
    Probe(Log& log, const std::string& label) : log(log) { set_text(label); }

    // The question is logged before the hook runs, so it is on record even if the hook hides the
    // node. When expanding_answer is false, the && stops there and the base class is not asked.
    bool on_expanding() override
    {
        note("expanding");
        // Calling an empty std::function throws, so a probe without a hook depends on this check.
        if (before_expanding)
            before_expanding(this);
        return expanding_answer && cTreeNode::on_expanding();
    }
    // The comma operator logs first and then returns the base class's answer.
    bool on_expanded() override { return note("expanded"), cTreeNode::on_expanded(); }
    bool on_collapsing() override
    {
        note("collapsing");
        return collapsing_answer && cTreeNode::on_collapsing();
    }
    bool on_collapsed() override { return note("collapsed"), cTreeNode::on_collapsed(); }
    bool on_sel_changed(cTreeNode* previous) override
    {
        note("selected");
        return cTreeNode::on_sel_changed(previous);
    }
    // The answers from here to show_context_menu are a plain true without the base class, so a
    // test sees that the call arrived and nothing further happens.
    bool on_double_click() override { return note("double_click"), true; }
    bool on_returned() override { return note("returned"), true; }
    bool on_begin_drag() override { return note("drag"), true; }
    bool on_deleted() override { return note("deleted"), true; }
    bool show_context_menu(void*, int, int) override
    {
        // Whether the selection acted before the menu shows.
        note(std::string("menu") + (get_tree()->get_selected_node() == this ? "" : "-unselected"));
        return true;
    }

    // Label and busy state are read at the moment of the call, so a node renamed by set_text logs
    // under its new name from then on.
    void note(const std::string& what)
    {
        log.push_back(what + ":" + get_text() + (cWaitCursor::IsBusy() ? "+busy" : ""));
    }

    Log& log;
    bool expanding_answer = true;
    bool collapsing_answer = true;
    std::function<void(Probe*)> before_expanding;
};

// Keeps one bool for each print call: the size is the number of calls, the value tells whether a
// wait cursor lived during it. {true} therefore means one print, under a wait cursor.
class PrintedTree : public cTree
{
public:
    void print() override { printed.push_back(cWaitCursor::IsBusy()); }
    std::vector<bool> printed;
};

// Opens the protected drag start to the test, as the view calls it.
class DragCtrl : public cTreeCtrl
{
public:
    using cTreeCtrl::cTreeCtrl;
    void begin_drag() { startDrag(Qt::CopyAction); }
};

// A shown control with A (children A1, A2), B (child B1) and C (an end node, expanded once).
class ShownControl : public ::testing::Test
{
protected:
    // The tree is complete before the control gets it. The log is cleared last, so that what
    // attaching and showing may have logged does not appear in a test's expected list.
    ShownControl()
    {
        a = add(tree.get_root(), "A");
        a1 = add(a, "A1");
        a2 = add(a, "A2");
        b = add(tree.get_root(), "B");
        b1 = add(b, "B1");
        c = add(tree.get_root(), "C");
        // Marked as expanded while it has no children, C gets no button. B, which was never
        // expanded, gets one.
        c->set_was_expanded(true);
        ctrl->resize(300, 300);
        ctrl->set_tree(&tree);
        frame.resize(300, 300);
        frame.show();
        log.clear();
    }

    // Inserts the node and fails the test on a result other than 0. The tree then holds it; a test
    // deletes a node by hand only after remove_node.
    Probe* add(sElement* parent, const char* label)
    {
        auto* node = new Probe(log, label);
        EXPECT_EQ(parent->insert(node), 0);
        return node;
    }

    // Null while the node has no item, for example before its parent was expanded or after it was
    // hidden.
    QTreeWidgetItem* item(cTreeNode* node) const { return ctrl->item_of(node->get_id()); }
    QPoint centre(const QRect& rect) const { return rect.center(); }
    // The click goes to the viewport, since the control's item rectangles are in viewport
    // coordinates.
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(ctrl->viewport(), button, Qt::NoModifier, at);
    }
    void key(int key) { QTest::keyClick(ctrl, Qt::Key(key)); }
    // Waits for the selection timer, however loaded the machine.
    void settle()
    {
        // Runs the event loop until nothing is pending; the 10 seconds are only the limit before
        // the test fails, not a fixed wait.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !ctrl->selection_pending(); }, 10000));
    }

    // The order of these members matters, as they are destroyed from last to first: the frame
    // takes its child control with it, then the tree goes, and the log goes last because nodes may
    // still write to it.
    Log log;
    PrintedTree tree;
    Frame frame;
    DragCtrl* ctrl = new DragCtrl(&frame);
    Probe* a;
    Probe* a1;
    Probe* a2;
    Probe* b;
    Probe* b1;
    Probe* c;
};

TEST_F(ShownControl, ItemsCarryTheirNodesIdsInTheControlsFont)
{
    for (Probe* node : {a, b, c}) {
        ASSERT_NE(item(node), nullptr);
        EXPECT_EQ(cTreeCtrl::id_of(item(node)), node->get_id());
        EXPECT_EQ(ctrl->node_of(item(node)), node);
        EXPECT_EQ(item(node)->font(0).pixelSize(), 16);
    }
    EXPECT_EQ(ctrl->font().pixelSize(), 16);
    EXPECT_EQ(ctrl->iconSize(), QSize(16, 16));
    EXPECT_EQ(ctrl->editTriggers(), QAbstractItemView::NoEditTriggers);
    // An id that belongs to no node gives null.
    EXPECT_EQ(ctrl->item_of(-1), nullptr);
}

TEST_F(ShownControl, PointsFallIntoTheZonesOfTheirRow)
{
    key(Qt::Key_Right); // nothing selected yet: no expansion
    // Expanding A gives A1 an item and a row. The row's rectangle is checked next, because the
    // centre of an invalid one would make the points below meaningless.
    ASSERT_EQ(a->expand(), true);
    QTreeWidgetItem* child = item(a1);
    ASSERT_TRUE(ctrl->visualItemRect(child).isValid());
    const QRect row = ctrl->visualItemRect(child);
    const QRect icon = ctrl->icon_rect(child);
    const QRect label = ctrl->label_rect(child);
    // An item's visual rectangle starts after the indentation, so the button lies wholly to the
    // left of it.
    EXPECT_LT(ctrl->button_rect(item(a)).right(), ctrl->visualItemRect(item(a)).left());
    EXPECT_LE(icon.right(), label.left());
    struct Case
    {
        const char* where;
        QPoint point;
        QTreeWidgetItem* item;
        cTreeCtrl::Zone zone;
    };
    const int below = ctrl->visualItemRect(item(c)).bottom() + 20;
    // The points on A1's row go from left to right: x = 2 is in the indentation before the button,
    // and the label's right edge plus 30 is past the text but still on the row. A1 has no
    // children, yet shows a button because it was never expanded.
    const Case cases[] = {
        {"button of A", centre(ctrl->button_rect(item(a))), item(a), cTreeCtrl::Zone::button},
        {"indent of A1", QPoint(2, row.center().y()), child, cTreeCtrl::Zone::indent},
        {"button of A1, never expanded", centre(ctrl->button_rect(child)), child,
         cTreeCtrl::Zone::button},
        {"icon of A1", centre(icon), child, cTreeCtrl::Zone::icon},
        {"label of A1", centre(label), child, cTreeCtrl::Zone::label},
        {"right of A1", QPoint(label.right() + 30, row.center().y()), child,
         cTreeCtrl::Zone::right},
        {"below the rows", QPoint(row.center().x(), below), nullptr, cTreeCtrl::Zone::nowhere},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.where);
        // The row's item is returned for the indentation and the space right of the text as well;
        // it is null only for the point below the rows.
        const auto [zone, hit] = ctrl->hit_test(test.point);
        EXPECT_EQ(zone, test.zone);
        EXPECT_EQ(hit, test.item);
    }
}

TEST_F(ShownControl, TheChildrenFlagGivesTheButton)
{
    // Never expanded: a button though no child has an item yet; an end node expanded once: none.
    EXPECT_EQ(ctrl->hit_test(centre(ctrl->button_rect(item(b)))).first, cTreeCtrl::Zone::button);
    // button_rect gives a place even for an item without a button, so the zone decides: the same
    // spot counts as button on B and as indent on C.
    EXPECT_EQ(ctrl->hit_test(centre(ctrl->button_rect(item(c)))).first, cTreeCtrl::Zone::indent);
}

// How the user asks for an expansion.
enum class Way
{
    button,
    plus,
    right,
    star,
    toggle
};

// Five ways times two answers give ten tests.
class ExpansionVeto : public ShownControl, public ::testing::WithParamInterface<std::tuple<Way, bool>>
{
};

TEST_P(ExpansionVeto, TheNodeIsAskedAndItsAnswerHolds)
{
    const auto [way, answer] = GetParam();
    b->expanding_answer = answer;
    // The keys act on the current item. As the control's first selection this acts at once and
    // logs, so the log is cleared after it.
    ctrl->setCurrentItem(item(b));
    log.clear();
    switch (way) {
    case Way::button:
        click(centre(ctrl->button_rect(item(b))));
        break;
    case Way::plus:
        key(Qt::Key_Plus);
        break;
    case Way::right:
        key(Qt::Key_Right);
        break;
    case Way::star:
        key(Qt::Key_Asterisk);
        break;
    case Way::toggle:
        b->toggle();
        break;
    }
    EXPECT_EQ(item(b)->isExpanded(), answer);
    // A refusal leaves just the question in the log. Consent adds the second line, and the star
    // key goes on to B1, which makes four lines in all.
    Log want{"expanding:B+busy"};
    if (answer)
        want.push_back("expanded:B+busy");
    if (answer && way == Way::star) // and on into the children the expansion shows
        want.insert(want.end(), {"expanding:B1+busy", "expanded:B1+busy"});
    EXPECT_EQ(log, want);
}

INSTANTIATE_TEST_SUITE_P(Ways, ExpansionVeto,
                         ::testing::Combine(::testing::Values(Way::button, Way::plus, Way::right,
                                                              Way::star, Way::toggle),
                                            ::testing::Bool()));

TEST_F(ShownControl, CollapsingIsAskedFirstAndCanBeRefused)
{
    ASSERT_TRUE(a->expand());
    ctrl->setCurrentItem(item(a));
    // -1 is no key; it stands for a click on the button, so that all three ways share one loop.
    for (int way : {int(Qt::Key_Minus), int(Qt::Key_Left), -1}) {
        SCOPED_TRACE(way);
        a->collapsing_answer = false;
        log.clear();
        if (way == -1)
            click(centre(ctrl->button_rect(item(a))));
        else
            key(way);
        EXPECT_TRUE(item(a)->isExpanded());
        EXPECT_EQ(log, (Log{"collapsing:A+busy"}));
    }
    // The same key collapses A once the node agrees, which shows that the refusals above came from
    // the answer and not from a key without effect.
    a->collapsing_answer = true;
    key(Qt::Key_Minus);
    EXPECT_FALSE(item(a)->isExpanded());
}

TEST_F(ShownControl, StarExpandsTheWholeSubtreeEachAskedOnTheWay)
{
    // A refusal stops only the node's own branch. A1 logs its question but no "expanded" line, and
    // the walk still goes on to A2.
    a1->expanding_answer = false;
    ctrl->setCurrentItem(item(a));
    log.clear();
    key(Qt::Key_Asterisk);
    EXPECT_TRUE(item(a)->isExpanded());
    EXPECT_FALSE(item(a1)->isExpanded());
    EXPECT_TRUE(item(a2)->isExpanded());
    EXPECT_EQ(log, (Log{"expanding:A+busy", "expanded:A+busy", "expanding:A1+busy",
                        "expanding:A2+busy", "expanded:A2+busy"}));
}

TEST_F(ShownControl, ANodeHiddenWhileItExpandsIsNotExpanded)
{
    // The filter takes the node out while it loads its children: its item is gone.
    b->before_expanding = [](Probe* node) { cTreeNode::set_visible(node, false); };
    ctrl->setCurrentItem(item(a));
    const QPoint button = centre(ctrl->button_rect(item(b)));
    // Taken before the click, so that the lookup afterwards uses the id the item was known by.
    const long id = b->get_id();
    log.clear();
    click(button);
    EXPECT_EQ(ctrl->item_of(id), nullptr);
    // No "expanded:B" follows although the node itself agreed, and the child is told of the
    // deletion before its parent.
    EXPECT_EQ(log, (Log{"expanding:B+busy", "deleted:B1+busy", "deleted:B+busy"}));
    EXPECT_FALSE(b->is_visible());
    EXPECT_EQ(ctrl->topLevelItemCount(), 2);
}

TEST_F(ShownControl, ANodeExpandedWithoutChildrenShowsTheChildrenThatComeLater)
{
    // Both ways a node writes a new child: the syncer over it, or its update and the child's.
    const struct
    {
        const char* label;
        bool by_sync;
    } cases[] = {{"syncer", true}, {"updates", false}};
    // Inside the loop c is the case and hides the fixture's node C. The second pass starts with B
    // still expanded, so expand() has to answer true for an open node too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(b->expand());
        ASSERT_TRUE(b1->expand());
        // B1 counts as expanded though it has no child. This state is what must open its item when
        // B11 arrives.
        ASSERT_TRUE(b1->is_expanded());
        Probe* child = add(b1, "B11");
        if (c.by_sync) {
            cTreeNodeSyncer syncer(0);
            b1->apply(syncer);
        } else {
            b1->update(0);
            child->update(0);
        }
        ASSERT_NE(item(child), nullptr);
        EXPECT_TRUE(item(b1)->isExpanded());
        EXPECT_TRUE(ctrl->label_rect(item(child)).isValid());
        EXPECT_TRUE(ctrl->has_item_rect(child->get_item()));
        // Collapsed by its node, it stays collapsed when the next child comes.
        ASSERT_TRUE(b1->collapse());
        Probe* next = add(b1, "B12");
        cTreeNodeSyncer syncer(0);
        b1->apply(syncer);
        ASSERT_NE(item(next), nullptr);
        EXPECT_FALSE(item(b1)->isExpanded());
        // Both children go, so that the next case again starts with a childless B1.
        ASSERT_EQ(b1->destroy(child), 0);
        ASSERT_EQ(b1->destroy(next), 0);
    }
}

TEST_F(ShownControl, DoubleClicksActOnlyOnLabelOrIcon)
{
    ASSERT_TRUE(a->expand());
    struct Case
    {
        const char* where;
        // A function, not a point, so that the rectangle is read when the case runs and not when
        // the table is built.
        std::function<QPoint()> point;
        Log want;
    };
    const Case cases[] = {
        {"button", [&] { return centre(ctrl->button_rect(item(a))); }, {}},
        {"label", [&] { return centre(ctrl->label_rect(item(a))); }, {"double_click:A+busy"}},
        {"icon", [&] { return centre(ctrl->icon_rect(item(a))); }, {"double_click:A+busy"}},
        {"right of text",
         [&] { return ctrl->label_rect(item(a)).center() + QPoint(120, 0); }, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.where);
        ctrl->setCurrentItem(item(a));
        // A selection still waiting on the timer would otherwise act in the middle of the case.
        settle();
        log.clear();
        QTest::mouseDClick(ctrl->viewport(), Qt::LeftButton, Qt::NoModifier, test.point());
        // The click before the double click may toggle through the button; the double click
        // itself neither toggles nor opens.
        std::erase_if(log, [](const std::string& line) { return line.rfind("double", 0) != 0; });
        // Lines that do not begin with "double" are gone by now: rfind with position 0 matches a
        // prefix only, so "selected:A" is dropped and "double_click:A+busy" stays.
        EXPECT_EQ(log, test.want);
        EXPECT_TRUE(item(a)->isExpanded());
    }
}

TEST_F(ShownControl, TheFirstSelectionActsAtOnceKeyboardOnesOnceOnTheLast)
{
    // The delay of a keyboard selection follows this interval.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(300);
    ctrl->setFocus();
    key(Qt::Key_Down);
    ASSERT_EQ(ctrl->currentItem(), item(a));
    EXPECT_EQ(log, (Log{"selected:A"}));
    EXPECT_FALSE(ctrl->selection_pending());
    log.clear();
    // From A the three presses lead to B, then to C, the last row, where the third has nowhere to
    // go. Only C is announced after the delay; B, passed on the way, never is.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(ctrl->currentItem(), item(c));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(ctrl->selection_pending());
    settle();
    EXPECT_EQ(log, (Log{"selected:C"}));
    EXPECT_EQ(tree.get_selected_node(), c);
    // The style hint belongs to the whole application, so without this line later tests would run
    // with 300.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(400);
}

TEST_F(ShownControl, AClickActsWithoutTheDoubleClickDelay)
{
    // Long enough that only a timer without delay can have fired.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(60000);
    ctrl->setCurrentItem(item(a));
    log.clear();
    click(centre(ctrl->label_rect(item(b))));
    // Even a click does not act inside the event itself; its timer has no delay, but fires only
    // once the event loop runs.
    EXPECT_TRUE(log.empty());
    QTest::qWait(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (Log{"selected:B"}));
    EXPECT_FALSE(ctrl->selection_pending());
    // The next change from the keyboard waits again.
    log.clear();
    // The interval is still 60000 ms, so the selection cannot act while the events are processed.
    key(Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(ctrl->selection_pending());
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(400);
}

TEST_F(ShownControl, RightClicksShowTheTreeMenuOrTheNodesMenu)
{
    ctrl->setCurrentItem(item(a));
    // Makes A the tree's selection without relying on the timer, so the click on empty space has a
    // known selection to leave alone.
    tree.select_node(a);
    // The menu as text: entries are separated by |, each is a label with its command id after =,
    // and a lone - is a separator.
    const std::string tree_menu = "E&xpand All=39196|&Collapse All=39197|-|&Refresh All "
                                  "=39006|-|&Hide Navigation Pane=39142";
    struct Case
    {
        const char* where;
        std::function<QPoint()> point;
        cTreeNode* selected;
        std::vector<std::string> menus;
        Log want;
    };
    // The cases run in order on one control: the first leaves A selected, the second moves the
    // selection to B, the third to C. Only a click on the text asks the node for its menu, so no
    // tree menu is recorded there.
    const Case cases[] = {
        {"empty space", [&] { return QPoint(20, ctrl->visualItemRect(item(c)).bottom() + 30); },
         a, {tree_menu}, {}},
        {"right of text", [&] { return ctrl->label_rect(item(b)).center() + QPoint(120, 0); }, b,
         {tree_menu}, {"selected:B"}},
        {"text", [&] { return centre(ctrl->label_rect(item(c))); }, c, {}, {"selected:C", "menu:C"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.where);
        MenuAnswer answer;
        log.clear();
        click(test.point(), Qt::RightButton);
        // Read without waiting: after a right click the selection has to have acted already,
        // before the menu appears.
        EXPECT_EQ(tree.get_selected_node(), test.selected);
        EXPECT_EQ(answer.shown, test.menus);
        EXPECT_EQ(log, test.want);
    }
}

TEST_F(ShownControl, TheKeyboardsMenuIsTheSelectedNodes)
{
    ctrl->setCurrentItem(item(b));
    log.clear();
    // The event's position says nothing about B. A menu asked for by keyboard goes to the selected
    // node, wherever the event points.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), QCursor::pos());
    QCoreApplication::sendEvent(ctrl, &event);
    EXPECT_EQ(log, (Log{"menu:B"}));
}

TEST_F(ShownControl, TheTreeMenusCommandsRunOnTheSelectedItemUnderAWaitCursor)
{
    ctrl->setCurrentItem(item(a));
    MenuAnswer answer;
    // Each menu shown from here on is answered with this command. The clicks go to empty space,
    // which keeps A selected as the command's target.
    answer.answer = command_id::ExpandAll;
    log.clear();
    click(QPoint(20, ctrl->visualItemRect(item(c)).bottom() + 30), Qt::RightButton);
    EXPECT_TRUE(a2->is_expanded());
    EXPECT_FALSE(b->is_expanded());
    EXPECT_EQ(log.front(), "expanding:A+busy");

    answer.answer = command_id::CollapseAll;
    click(QPoint(20, ctrl->visualItemRect(item(c)).bottom() + 30), Qt::RightButton);
    EXPECT_FALSE(a->is_expanded());
    EXPECT_FALSE(a2->is_expanded());

    EXPECT_TRUE(ctrl->OnCommand(command_id::PrintTreeItem));
    EXPECT_EQ(tree.printed, std::vector<bool>{true});
    // The tree menu offers this command, but the control reports it as not handled.
    EXPECT_FALSE(ctrl->OnCommand(command_id::RefreshAll));
}

TEST_F(ShownControl, ReturnAndDragReachTheSelectedNode)
{
    ctrl->setCurrentItem(item(b));
    log.clear();
    key(Qt::Key_Return);
    ctrl->begin_drag();
    // Return reaches the node under a wait cursor, the start of a drag does not.
    EXPECT_EQ(log, (Log{"returned:B+busy", "drag:B"}));
}

TEST_F(ShownControl, DeletedItemsTellTheirNodesAndReachNothingAfterwards)
{
    ASSERT_TRUE(a->expand());
    const long id = a1->get_id();
    // destroy_node also deletes the node, so a1 must not be used after this; its id was saved for
    // the lookup.
    a->destroy_node(a1);
    EXPECT_EQ(log.back(), "deleted:A1");
    EXPECT_EQ(ctrl->item_of(id), nullptr);
    log.clear();
    // remove_node only takes the node out of the tree, which is why the test deletes it itself.
    a->remove_node(a2);
    EXPECT_EQ(log, (Log{"deleted:A2"}));
    delete a2;
    EXPECT_EQ(item(a)->childCount(), 0);
}

TEST_F(ShownControl, WithoutATreeNothingIsAskedOrExpanded)
{
    ctrl->set_tree(nullptr);
    EXPECT_EQ(ctrl->topLevelItemCount(), 0);
    key(Qt::Key_Return);
    EXPECT_FALSE(ctrl->OnCommand(0));
    // The log was not cleared after the tree was detached, so this also shows that detaching tells
    // the nodes nothing.
    EXPECT_TRUE(log.empty());
}

// Counts the pixels of the rectangle in which red is strong and the others are weak.
int red_pixels(const QImage& image, const QRect& rect)
{
    // QRect's right() and bottom() are the last pixels inside, hence <= in both loops: a rectangle
    // of 16 by 16 visits 256 pixels.
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // The comparison adds 1 or 0. A pixel of (220, 40, 40) counts, one of (220, 120, 40)
            // does not.
            count += colour.red() > 200 && colour.green() < 80 && colour.blue() < 80;
        }
    return count;
}

int dark_pixels(const QImage& image, const QRect& rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += qGray(image.pixel(x, y)) < 128;
    return count;
}

TEST_F(ShownControl, TheGrabShowsTheMarkerOverMaskedItemsAndBoldLabels)
{
    // Both nodes show the same letter, so a difference in dark pixels comes from the weight of the
    // font.
    b->set_text("A");
    b->set_masked(true);
    b->set_bold(true);
    b->update(0);
    // The colours of a selected row would disturb the pixel counts.
    ctrl->clearSelection();
    const QImage grab = ctrl->viewport()->grab().toImage();
    EXPECT_GT(red_pixels(grab, ctrl->icon_rect(item(b))), 10);
    EXPECT_EQ(red_pixels(grab, ctrl->icon_rect(item(a))), 0);
    // The same text, bold and plain.
    EXPECT_GT(dark_pixels(grab, ctrl->label_rect(item(b))),
              dark_pixels(grab, ctrl->label_rect(item(a))) * 5 / 4);
    // Bold has to exceed plain by more than a quarter: with 40 dark pixels in the plain label, 51
    // are needed. This last check keeps that comparison from passing on a plain label that was not
    // drawn at all.
    EXPECT_GT(dark_pixels(grab, ctrl->label_rect(item(a))), 5);
}

// A label or an image that changes reaches the view as a change of the item's row, which has it
// repainted and told to a screen reader; a write that changes nothing tells it nothing.
TEST_F(ShownControl, ANodeWrittenWithANewLabelOrImageTellsTheViewOfItsRow)
{
    std::vector<QTreeWidgetItem*> changed;
    QObject::connect(ctrl->model(), &QAbstractItemModel::dataChanged, ctrl,
                     [&](const QModelIndex& top, const QModelIndex&) {
                         changed.push_back(ctrl->itemFromIndex(top));
                     });
    const QImage plain = item(b)->icon(0).pixmap(16, 16).toImage();
    b->set_text("Renamed");
    b->update(0);
    EXPECT_EQ(item(b)->text(0).toStdString(), "Renamed");
    // The item is searched for instead of counted, as one write may send more than one signal.
    EXPECT_NE(std::find(changed.begin(), changed.end(), item(b)), changed.end());

    changed.clear();
    b->set_masked(true);
    b->update(0);
    EXPECT_NE(std::find(changed.begin(), changed.end(), item(b)), changed.end());
    EXPECT_NE(item(b)->icon(0).pixmap(16, 16).toImage(), plain); // the marker over it

    changed.clear();
    // Marks the node as changed though label and image are the same, so the update that follows
    // has nothing new to show.
    b->set_changed();
    b->update(0);
    EXPECT_TRUE(changed.empty());
}

} // namespace
