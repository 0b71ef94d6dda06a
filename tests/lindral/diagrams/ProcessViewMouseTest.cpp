// The mouse on a painted diagram: what lies under a click, what becomes the selection and what is
// repainted for it, double clicks, drags of authorised activities and the context menus, all
// driven through the real widget with mouse events.
#include <diagrams/ProcessView.h>
#include <diagrams/sPainter.h>

#include "PaintFixture.h"

#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/bus/sSubscriber.h>
#include <model/core/CoreObject.h>
#include <model/process/lxObject.h>

#include <kesto/sElement.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace paint_fixture;

namespace {

// Numbers and flags are stored as text too: place() turns 20 into "20", and selected() reads a
// flag back through a conversion to long. The cast marks the result of set_value() as deliberately
// unused.
void set(sElement* e, const char* key, const std::string& value)
{
    static_cast<void>(e->set_value(sKey(key), sValue(value.c_str())));
}

// Symbols and papers share this log and it outlives a single test, so the fixture's constructor
// empties it. A test with several clicks clears it in between to compare one click at a time.
std::vector<std::string> actions; // "click A", "double B", ... in the order they happened

// The overrides log the call and do not pass it on to lxActivity. A test that needs what a double
// click really publishes must therefore place a plain lxActivity instead.
class Symbol : public lxActivity
{
public:
    void click() override { actions.push_back("click " + name()); }
    void double_click() override { actions.push_back("double " + name()); }
    std::string name() const { return get_value(sKey("id")).get_string(); }
};

// Logs under a fixed name because the fixture gives the diagram no id.
class Paper : public lxDiagram
{
public:
    void click() override { actions.push_back("click diagram"); }
    void double_click() override { actions.push_back("double diagram"); }
};

// The activation event type set here is what the tests look for later, both as the event a double
// click publishes and as the type of the member inside a drag event.
class Object : public CoreObject
{
public:
    explicit Object(const char* id)
    {
        set(this, "id", id);
        set(this, "activation_event_type", "start_manual_activity");
    }
};

// A view that keeps the context menus it was asked to show instead of showing them.
class View : public ProcessView
{
public:
    void ShowContextMenu(QPoint point, CoreObject* core_object) override
    {
        // The point is stored as the view passes it; the right click test expects it to equal the
        // click position in the viewport.
        menus.push_back({point, core_object});
    }
    struct Menu
    {
        QPoint point;
        CoreObject* object;
    };
    std::vector<Menu> menus;
};

class EventLog : public sSubscriber
{
public:
    // The default type and the null publisher leave the subscription unrestricted, so process()
    // has to pick out the drag events itself.
    EventLog() { subscribe(sType(), nullptr); }
    void process(sEvent& event) override
    {
        if (event.is_of_type(types::drag_xml_event)) {
            // The event is lent by reference for the duration of the call, so its content is
            // copied to be examined later. The publisher goes to the same index of the other
            // vector.
            drags.push_back(std::make_unique<sElement>(event));
            publishers.push_back(event.getPublisher());
        }
    }
    std::vector<std::unique_ptr<sElement>> drags;
    std::vector<sPublisher*> publishers;
};

// Records the region of every paint of the viewport.
class PaintSpy : public QObject
{
public:
    // Create the spy after pending repaints have run, or they are counted as well. Qt removes the
    // filter when the spy is destroyed.
    explicit PaintSpy(QWidget* watched) { watched->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Regions are united, so several partial paints add up until a test resets the region.
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // Returning false lets the viewport handle the event; true would swallow the paint.
        return false;
    }
    QRegion painted;
};

// A test places its symbols, adjusts their attributes, calls build() and then sends mouse events.
// The outcome is read from the actions log, the is_selected flags of the model elements and the
// menus kept by the view.
class Mouse : public ::testing::Test
{
protected:
    Mouse()
    {
        actions.clear();
        container.set_type(sType("lx_model"));
        // The paper is visible but not selectable. It still takes part in hit tests and receives
        // clicks, which is how a click on an empty spot shows up as "click diagram".
        diagram->set_type(sType("business_process_diagram"));
        set(diagram, "painter", "diagram_painter");
        set(diagram, "is_visible", "1");
        set(diagram, "is_selectable", "0");
        set(diagram, "order", "0");
        // EXPECT is used because the ASSERT macros return from the function and cannot be used in
        // a constructor.
        EXPECT_EQ(container.insert(diagram), 0);
        view.resize(400, 300);
        view.show();
    }
    // This body runs before any member is destroyed, so the models still exist while the painters
    // are dropped. Clearing the current view keeps that static setting from pointing at a view
    // that is about to go.
    ~Mouse() override
    {
        view.RebuildPaintersFrom(nullptr); // the painters go before their models
        ProcessView::SetCurrentView(nullptr);
    }

    // The symbol is created on the heap and handed to the diagram by place(); the tests keep the
    // pointer just for looking at it and do not delete it.
    Symbol* symbol(const char* id, int x, int y, int w, int h, int order)
    {
        auto* e = new Symbol;
        place(e, id, x, y, w, h, order);
        return e;
    }

    // Takes any activity, so that a test can place a plain lxActivity as well as a Symbol.
    // Position and size are in logical units, which equal viewport pixels at 100 % without
    // scrolling. The defaults make it visible, selectable and authorised; a test that wants
    // otherwise overrides them before build().
    void place(lxActivity* e, const char* id, int x, int y, int w, int h, int order)
    {
        e->set_type(sType("activity"));
        set(e, "painter", "activity_painter");
        set(e, "id", id);
        set(e, "position.x", std::to_string(x));
        set(e, "position.y", std::to_string(y));
        set(e, "size.width", std::to_string(w));
        set(e, "size.height", std::to_string(h));
        set(e, "lindral_color", "rgb(255,255,0)");
        set(e, "border.color", "rgb(0,0,0)");
        set(e, "border.width", "1");
        set(e, "is_visible", "1");
        set(e, "is_selectable", "1");
        set(e, "is_authorized", "1");
        set(e, "order", std::to_string(order));
        EXPECT_EQ(diagram->insert(e), 0);
    }

    // Needed after the last symbol is placed and before the first mouse event, since hit testing
    // depends on the painters and their regions. The grab paints at once, without waiting for the
    // event loop.
    void build()
    {
        view.RebuildPaintersFrom(&container);
        // A paint gives every painter its region; the diagram's is the client area.
        static_cast<void>(view.viewport()->grab());
    }

    static bool selected(const sElement* e) { return long(e->get_value(keys::is_selected)) != 0; }

    void press_key_menu()
    {
        // The position (5, 5) lies outside the symbols used with it, so a menu that opens at a
        // symbol's centre cannot have taken its place from the event.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                view.viewport()->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(view.viewport(), &event);
    }

    // Members are destroyed in reverse order, so the view goes first and the container, which
    // holds the diagram tree, goes last.
    sElement container;
    Paper* diagram = new Paper;
    Object core_a{"A"};
    Object core_b{"B"};
    View view;
};

// A covers x 20 to 120 and y 20 to 80, B covers x 80 to 180 and y 40 to 100, so (100, 60) lies in
// both. Both become selected, but the click goes to B alone because its order 1 is below A's 2.
// The next click replaces the selection, and one on empty paper clears it.
TEST_F(Mouse, ClickSelectsEverythingUnderItAndClicksTheLowestOrder)
{
    Symbol* a = symbol("A", 20, 20, 100, 60, 2);
    Symbol* b = symbol("B", 80, 40, 100, 60, 1);
    Symbol* c = symbol("C", 250, 150, 60, 40, 30);
    build();

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_EQ(actions, std::vector<std::string>{"click B"});
    EXPECT_TRUE(selected(a));
    EXPECT_TRUE(selected(b));
    EXPECT_FALSE(selected(c));

    actions.clear();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(270, 170));
    EXPECT_EQ(actions, std::vector<std::string>{"click C"});
    EXPECT_FALSE(selected(a));
    EXPECT_FALSE(selected(b));
    EXPECT_TRUE(selected(c));

    actions.clear();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(380, 20));
    EXPECT_EQ(actions, std::vector<std::string>{"click diagram"}) << "empty paper";
    EXPECT_FALSE(selected(c));
}

TEST_F(Mouse, EqualOrdersFallInTreeOrderAndTheDiagramComesLast)
{
    // The diagram's order is the lowest of all, yet it lies under what is drawn on it.
    set(diagram, "order", "-5");
    symbol("first", 20, 20, 100, 60, 7);
    symbol("second", 40, 30, 100, 60, 7);
    Symbol* low = symbol("low", 300, 200, 40, 40, 3);
    build();
    // The lookup is repeated to show that equal orders give the same sequence each time and that
    // hits holds just the three elements under the point.
    for (int round = 0; round < 3; ++round) {
        sPtrArray<sElement> hits;
        EXPECT_EQ(view.HitTestAll(hits, 60, 50), 3);
        ASSERT_EQ(hits.get_count(), 3);
        EXPECT_EQ(static_cast<Symbol*>(hits.get_at(0))->name(), "first");
        EXPECT_EQ(static_cast<Symbol*>(hits.get_at(1))->name(), "second");
        EXPECT_EQ(hits.get_at(2), diagram);
    }
    // The symbol's order 3 is higher than the diagram's -5, and still the symbol is the one
    // returned.
    EXPECT_EQ(view.HitTest(310, 210), static_cast<sElement*>(low));
    EXPECT_EQ(static_cast<Symbol*>(view.HitTest(310, 210))->name(), "low");
}

TEST_F(Mouse, HiddenElementsAreNotHit)
{
    symbol("under", 20, 20, 100, 60, 5);
    // With order 1 against 5 this symbol would win the click if hidden elements took part.
    Symbol* hidden = symbol("hidden", 20, 20, 100, 60, 1);
    set(hidden, "is_visible", "0");
    build();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(actions, std::vector<std::string>{"click under"});
    EXPECT_FALSE(selected(hidden));
}

// At 125 % the symbol covers x 250 to 300 and y 187.5 to 225, so (270, 200) maps back to (216,
// 160) inside it, while (210, 160) maps to (168, 128) outside. Using unscaled coordinates would
// swap the two results.
TEST_F(Mouse, ClicksWorkInLogicalUnitsAtEveryZoomAndScroll)
{
    symbol("A", 200, 150, 40, 30, 1);
    build();
    const struct
    {
        const char* label;
        int ins, outs;
        QPoint at; // inside A at that zoom
        QPoint off; // where A is at 100 %, not at that zoom
    } cases[] = {
        {"125 %", 1, 0, QPoint(270, 200), QPoint(210, 160)},
        {"80 %", 0, 1, QPoint(175, 130), QPoint(230, 170)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Zoom steps are relative, so each case starts again from 100 %.
        view.OnActualSize();
        for (int i = 0; i < c.ins; ++i)
            view.OnZoomIn();
        for (int i = 0; i < c.outs; ++i)
            view.OnZoomOut();
        actions.clear();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, c.off);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, c.at);
        EXPECT_EQ(actions, (std::vector<std::string>{"click diagram", "click A"}));
    }
}

TEST_F(Mouse, DoubleClickOpensTheSymbolButNotThePaper)
{
    symbol("A", 20, 20, 100, 60, 1);
    build();
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(300, 200));
    // Only the "double" entries are counted, because the presses that belong to a double click may
    // log ordinary clicks too.
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "double diagram"), 0);
    actions.clear();
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "double A"), 1);
}

TEST_F(Mouse, DoubleClickOnAnAuthorisedActivityPublishesItsActivation)
{
    // A Symbol would log the double click and publish nothing, so the plain class is used here.
    auto* a = new lxActivity;
    place(a, "A", 20, 20, 100, 60, 1);
    a->set_core_object(&core_a);
    build();
    class Log : public sSubscriber
    {
    public:
        Log() { subscribe(sType("start_manual_activity"), nullptr); }
        void process(sEvent& event) override { publishers.push_back(event.getPublisher()); }
        std::vector<sPublisher*> publishers;
    } log;
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_TRUE(log.publishers.empty()) << "empty paper";
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    ASSERT_EQ(log.publishers.size(), 1u);
    // The publisher is the linked core object, not the activity on the diagram or the view.
    EXPECT_EQ(log.publishers[0], static_cast<sPublisher*>(&core_a));
}

TEST_F(Mouse, SelectingRepaintsTheSymbolsBoxGrownByThreeAtTheZoom)
{
    symbol("A", 10, 10, 40, 20, 1);
    build();
    // Asking for twice the extent in both directions makes the fitted scale 2, which
    // ZoomFromScale() turns into 200 %. The rectangle expected below holds for that zoom alone,
    // hence the ASSERT.
    view.FitTo(2 * view.GetExtent().width(), 2 * view.GetExtent().height());
    view.ZoomFromScale();
    ASSERT_EQ(view.get_zoom(), 200);
    QTest::qWait(20); // the repaint of the zoom is over
    PaintSpy spy(view.viewport());
    sPtrArray<sElement> selection;
    selection.append(diagram->get_member(0));
    view.SetSelection(selection);
    QTest::qWait(20);
    // The box from (10, 10) to (50, 30) grows by 3 to (7, 7) to (53, 33), and doubled it runs from
    // (14, 14) to (106, 66). QRect built from two points includes its last pixel, so the corner is
    // (105, 65).
    EXPECT_EQ(spy.painted.boundingRect(), QRect(QPoint(14, 14), QPoint(105, 65)));

    // Selecting it again changes nothing, so nothing is repainted.
    spy.painted = QRegion();
    view.SetSelection(selection);
    QTest::qWait(20);
    EXPECT_TRUE(spy.painted.isEmpty());
}

TEST_F(Mouse, TheSelectionMarkIsDrawnWhereTheSymbolIs)
{
    Symbol* a = symbol("A", 40, 40, 80, 40, 1);
    build();
    const sColour& colour = sPainter::selection_colour();
    const QColor mark(colour.red(), colour.green(), colour.blue());
    const QRect around(30, 30, 100, 60);
    // Zero before the click shows that the symbol's own colours do not match the mark, so the
    // later count comes from the selection.
    EXPECT_EQ(count_colour(view.viewport()->grab().toImage(), around, mark), 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(80, 60));
    ASSERT_TRUE(selected(a));
    const QImage image = view.viewport()->grab().toImage();
    EXPECT_GT(count_colour(image, around, mark), 0);
    EXPECT_EQ(count_colour(image, QRect(200, 150, 200, 150), mark), 0) << "nowhere else";
}

// Each case after the first changes one condition, so a missing drag can be put down to it: the
// authorisation, the trigger bitmap or the missing core object.
TEST_F(Mouse, OnlyAnAuthorisedObjectIsDraggedAndOncePerPress)
{
    const struct
    {
        const char* label;
        const char* authorized;
        const char* bitmap;
        bool linked;
        int drags;
    } cases[] = {
        {"authorised", "1", "manual", true, 1},
        {"unauthorised", "0", "manual", true, 0},
        {"a trigger", "1", "trigger", true, 0},
        {"no core object", "1", "manual", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The painters are released before destroy_all() removes the elements they were built
        // from.
        view.RebuildPaintersFrom(nullptr);
        diagram->destroy_all();
        Symbol* a = symbol("A", 20, 20, 100, 60, 1);
        set(a, "is_authorized", c.authorized);
        set(a, "bitmap", c.bitmap);
        a->set_core_object(c.linked ? &core_a : nullptr);
        build();
        EventLog log;
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseMove(view.viewport(), QPoint(60, 55));
        // A second move within the same press must not publish another drag.
        QTest::mouseMove(view.viewport(), QPoint(70, 60));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(70, 60));
        ASSERT_EQ(int(log.drags.size()), c.drags);
        if (c.drags) {
            ASSERT_EQ(log.drags[0]->get_n_members(), 1);
            EXPECT_EQ(std::string(log.drags[0]->get_member(0)->get_type()),
                      "start_manual_activity");
            EXPECT_EQ(log.publishers[0], static_cast<sPublisher*>(&view));
        }
        QTest::mouseMove(view.viewport(), QPoint(80, 65));
        EXPECT_EQ(int(log.drags.size()), c.drags) << "moving without the button";
    }
}

TEST_F(Mouse, RightClickSelectsTheObjectAloneAndOpensItsMenuButNotATriggers)
{
    Symbol* a = symbol("A", 20, 20, 100, 60, 1);
    Symbol* t = symbol("T", 200, 20, 60, 60, 1);
    Symbol* b = symbol("B", 20, 150, 60, 60, 1);
    a->set_core_object(&core_a);
    t->set_core_object(&core_b);
    set(t, "bitmap", "trigger");
    build();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(50, 170));
    ASSERT_TRUE(selected(b));

    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, QPoint(50, 50));
    ASSERT_EQ(view.menus.size(), 1u);
    EXPECT_EQ(view.menus[0].point, QPoint(50, 50));
    EXPECT_EQ(view.menus[0].object, &core_a);
    EXPECT_TRUE(selected(a));
    EXPECT_FALSE(selected(b));

    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, QPoint(230, 50));
    EXPECT_TRUE(selected(t));
    EXPECT_FALSE(selected(a));
    EXPECT_EQ(view.menus.size(), 1u) << "a trigger has no menu";
}

TEST_F(Mouse, TheMenuKeyOpensTheFirstSelectedObjectsMenuAtItsCentre)
{
    Symbol* a = symbol("A", 20, 20, 100, 60, 1);
    a->set_core_object(&core_a);
    build();
    press_key_menu();
    EXPECT_TRUE(view.menus.empty()) << "nothing selected";

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(30, 30));
    view.OnZoomIn(); // 125 %
    press_key_menu();
    ASSERT_EQ(view.menus.size(), 1u);
    EXPECT_EQ(view.menus[0].object, &core_a);
    // QRect::center() rounds down to (69, 49) for this box and the scaled point is rounded again,
    // so the check allows a distance of 2.
    const QPoint centre = view.device_transform().map(QRect(20, 20, 100, 60).center());
    EXPECT_LE((view.menus[0].point - centre).manhattanLength(), 2);
    EXPECT_TRUE(selected(a)) << "the selection stays";
}

// The symbol starts without a core object. Its id "A" equals the child's, and the right click has
// to set the link before the menu opens, because the menu is given the object found.
TEST_F(Mouse, AnUnlinkedObjectIsLinkedBelowItsParentsObjectBeforeItsMenu)
{
    // The diagram's core object holds the activity's, found by its object type and id.
    Object process("P");
    process.set_type(types::process);
    auto* child = new Object("A");
    child->set_type(sType("manual"));
    ASSERT_EQ(process.insert(child), 0);
    diagram->set_core_object(&process);
    Symbol* a = symbol("A", 20, 20, 100, 60, 1);
    set(a, "activity.type", "1");
    build();
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_EQ(a->get_core_object(), child);
    ASSERT_EQ(view.menus.size(), 1u);
    EXPECT_EQ(view.menus[0].object, child);
}

// build() is left out on purpose: the symbol is in the model, but the view was never given the
// container and has nothing to hit.
TEST_F(Mouse, NothingHappensWithoutADiagram)
{
    symbol("A", 20, 20, 100, 60, 1);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_TRUE(actions.empty());
    EXPECT_TRUE(view.menus.empty());
}

} // namespace
