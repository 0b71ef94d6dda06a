/*
 * Checks the commands of the process view by calling its handlers directly, without mouse input.
 * The fixture shows one diagram together with the process it belongs to, and the tests then
 * compare the zoom, the enabled state of commands and the events that reach the bus. Events are
 * recorded by a subscriber created inside the test, after the fixture has finished, so what the
 * setup publishes is not counted. The diagram and the process objects live in separate trees, and
 * show_diagram() is what pairs them.
 */
#include <diagrams/ProcessView.h>

#include <model/process/ProcessDoc.h>
#include <shell/CommandIds.h>

#include <model/bus/EventBus.h>
#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/DocumentStamper.h>
#include <model/core/ObjectContainer.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

void set(sAttributes* a, const sKey& key, const sValue& value)
{
    static_cast<void>(a->set_value(key, value));
}

// Takes events of any type from any publisher, so comparing the whole types list also proves that
// nothing else was published. The three vectors share one index per event, and the content is
// copied because the event is just lent to process().
class EventLog : public sSubscriber
{
public:
    EventLog() { subscribe(sType(), nullptr); }
    void process(sEvent& event) override
    {
        types.push_back(static_cast<const char*>(event.getType()));
        copies.push_back(std::make_unique<sElement>(event));
        publishers.push_back(event.getPublisher());
    }
    std::vector<std::string> types;
    std::vector<std::unique_ptr<sElement>> copies;
    std::vector<sPublisher*> publishers;
};

// Counts the calls, so a test can tell that the roles command reached this object and did so once.
class Roles : public CoreObject
{
public:
    void show_roles() override { ++roles; }
    int roles = 0;
};

// Objects: container > process "Order to cash" > process "Billing", whose diagram is shown.
class ShownDiagram : public ::testing::Test
{
protected:
    ShownDiagram()
    {
        parent->set_type(types::process);
        set(parent, keys::id, "P");
        set(parent, keys::activation_event_type, "view_process");
        EXPECT_EQ(container.insert(parent), 0);
        sub->set_type(types::process);
        set(sub, keys::id, "Q");
        set(sub, keys::description, "Billing");
        set(sub, keys::activation_event_type, "view_process");
        EXPECT_EQ(parent->insert(sub), 0);
        EXPECT_EQ(process_doc.insert(diagram), 0);
        view.resize(200, 200);
        view.show();
        // The second argument is the object behind the diagram; roles, shortcut and parent lookup
        // start from it.
        view.show_diagram(diagram, sub);
    }

    ObjectContainer container{nullptr};
    CoreObject* parent = new CoreObject();
    Roles* sub = new Roles();
    ProcessDoc process_doc;
    sElement* diagram = new sElement(types::lx_diagram);
    // Declared last and so destroyed first, while the document and the objects it shows still
    // exist.
    ProcessView view;
};

// A step multiplies or divides by 1.25. Going in, the seventh step would pass 400 (381 to 477) and
// is capped; going out, the eleventh would fall from 10.7 to 8.6 and stops at 10.
TEST_F(ShownDiagram, ZoomStepsStayBetweenTenAndFourHundredPercent)
{
    const struct
    {
        const char* label;
        int ins, outs;
        double want;
    } cases[] = {
        {"one in", 1, 0, 125},
        {"in and out again", 1, 1, 100},
        {"capped at 400", 9, 0, 400},
        {"floored at 10", 0, 12, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        view.OnActualSize();
        for (int i = 0; i < c.ins; ++i)
            view.OnZoomIn();
        for (int i = 0; i < c.outs; ++i)
            view.OnZoomOut();
        EXPECT_DOUBLE_EQ(view.get_zoom(), c.want);
    }
}

// Zooming out is already disabled a little above the floor: ten steps down give 100 * 0.8^10,
// about 10.7, where the command is off although the zoom is not yet 10.
TEST_F(ShownDiagram, ZoomCommandsAreEnabledByDiagramAndZoom)
{
    const struct
    {
        const char* label;
        int ins, outs;
        bool actual, zoom_in, zoom_out;
    } cases[] = {
        {"at 100", 0, 0, false, true, true},
        {"at 400", 9, 0, true, false, true},
        {"at 10", 0, 12, true, true, false},
        {"at 10.7, still below 12", 0, 10, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        view.OnActualSize();
        for (int i = 0; i < c.ins; ++i)
            view.OnZoomIn();
        for (int i = 0; i < c.outs; ++i)
            view.OnZoomOut();
        EXPECT_EQ(view.CanActualSize(), c.actual);
        EXPECT_EQ(view.CanZoomIn(), c.zoom_in);
        EXPECT_EQ(view.CanZoomOut(), c.zoom_out);
    }
}

TEST_F(ShownDiagram, CommandsNeedAVisibleViewWithADiagram)
{
    EXPECT_TRUE(view.HasDiagram());
    // Moves the zoom away from 100, so that CanActualSize() turns false because the view is hidden
    // and not because the size is already actual.
    view.OnZoomIn();
    view.hide();
    EXPECT_FALSE(view.HasDiagram());
    EXPECT_FALSE(view.CanActualSize());
    EXPECT_FALSE(view.CanZoomIn());
    view.show();
    view.show_diagram(nullptr, nullptr);
    EXPECT_FALSE(view.HasDiagram());
    EXPECT_FALSE(view.CanZoomOut());
}

TEST_F(ShownDiagram, ParentProcessIsShownByActivatingIt)
{
    EXPECT_TRUE(view.HasParentProcess());
    EventLog log;
    view.OnShowParentProcess();
    ASSERT_EQ(log.types, std::vector<std::string>{"view_process"});
    // The event comes from the parent object itself; the view merely activates it.
    EXPECT_EQ(log.publishers[0], static_cast<sPublisher*>(parent));

    // This process sits directly in the container, with no process above it.
    view.show_diagram(diagram, parent);
    EXPECT_FALSE(view.HasParentProcess());
}

TEST_F(ShownDiagram, HeaderAndExternalCodesToggle)
{
    // The starting states are read and not assumed, so the test holds whichever way the defaults
    // are set.
    const bool header = view.IsProcessHeaderShown();
    const bool codes = view.IsExternalCodeShown();
    view.OnShowProcessHeader();
    view.OnShowExternalCodes();
    EXPECT_NE(view.IsProcessHeaderShown(), header);
    EXPECT_NE(view.IsExternalCodeShown(), codes);
    view.OnShowProcessHeader();
    EXPECT_EQ(view.IsProcessHeaderShown(), header);
}

TEST_F(ShownDiagram, RolesPropertiesAndShortcutGoToTheDiagramsObject)
{
    class Stamper : public DocumentStamper
    {
        // The fixed value 5 makes the stamp recognisable in the published shortcut, where it is
        // read back as the text "5".
        void stamp(sElement* e) override { set(e, keys::stamp, sValue(5L)); }
    } stamper;
    document_stamper().install(&stamper);
    EventLog log;
    view.OnRoles();
    view.OnProperties(); // the base object has no properties: nothing published
    EXPECT_TRUE(view.OnCommand(command_id::CreateShortcut));
    // An id the view does not handle has to be reported as false.
    EXPECT_FALSE(view.OnCommand(4711));

    EXPECT_EQ(sub->roles, 1);
    ASSERT_EQ(log.types, std::vector<std::string>{"create_shortcut_event"});
    EXPECT_EQ(log.publishers[0], static_cast<sPublisher*>(&view));
    const sElement* shortcut = log.copies[0].get();
    EXPECT_EQ(std::string(shortcut->get_value(keys::stamp).get_string()), "5");
    ASSERT_EQ(shortcut->get_n_members(), 1);
    // The member's type matches the activation event type of the shown process, and its
    // description is that process's own, so the shortcut carries what is needed to identify and
    // open it.
    EXPECT_TRUE(shortcut->get_member(0)->get_type() == types::view_process);
    EXPECT_EQ(std::string(shortcut->get_member(0)->get_value(keys::description).get_string()),
              "Billing");
}

} // namespace
