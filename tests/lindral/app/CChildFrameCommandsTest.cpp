// The child frame's commands through the main frame's routing: the update rules that follow the
// start-up options, the panes, the filter, the installation and the number of documents, and
// the events the commands publish with their attributes and the document's stamp.
#include "AppTestKit.h"

#include <app/CChildFrame.h>
#include <app/CMainFrame.h>
#include <app/MainMenu.h>

#include <diagrams/ProcessView.h>
#include <document/ObjectCore.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/bus/sSubscriber.h>
#include <model/nodes/lxFilter.h>
#include <model/process/lxObject.h>
#include <model/process/lxProperty.h>
#include <panes/InformationView.h>
#include <panes/LindralListView.h>
#include <panes/NavigationView.h>
#include <panes/SearchDialog.h>
#include <panes/Tab.h>

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace app_test;

namespace {

// Keeps the events of the frame's commands, by type, with the attributes the tests read.
class EventLog : public sSubscriber
{
public:
    EventLog()
    {
        for (const char* type : watched)
            subscribe(sType(type), nullptr);
    }
    ~EventLog() override { unsubscribeAll(); }
    void process(sEvent& event) override
    {
        for (const char* type : watched)
            if (event.is_of_type(sType(type))) {
                Entry entry{
                    type, text_of(&event, keys::filtered),
                    event.get_value(keys::full_mode).is_nill()
                        ? std::string()
                        : std::string(bool(event.get_value(keys::full_mode)) ? "true" : "false"),
                    ObjectCore::instance().find_document_by_stamp(&event)};
                entries.push_back(entry);
            }
    }
    struct Entry
    {
        std::string type;
        std::string filtered;
        std::string full_mode;
        OC_Document* stamped;
    };
    std::vector<Entry> entries;
    static constexpr const char* watched[] = {
        "refresh_all_event", "refresh_erp_event",  "refresh_pxb_event", "set_filter_event",
        "expand_all_event",  "collapse_all_event", "print_process"};
};

class CChildFrameCommandsTest : public MainFrameFixture
{
protected:
    CChildFrameCommandsTest() { open_maximized = true; }
    void TearDown() override
    {
        log.reset();
        MainFrameFixture::TearDown();
    }
    bool checked(CChildFrame* frame, int id)
    {
        CChildFrame::CommandState state;
        EXPECT_TRUE(frame->OnUpdateCmd(id, state)) << id;
        EXPECT_TRUE(state.checkable) << id;
        return state.checked;
    }

    std::unique_ptr<EventLog> log = std::make_unique<EventLog>();
};

// The filter items, the process-browser items and the menu-browser ones.
constexpr int filters[] = {39017, 39132, 39134, 39135, 39136, 39133, 39033};
constexpr int process_browser_items[] = {39117, 39025, 39108, 39023, 39109, 39018};
constexpr int menu_browser_items[] = {39027, 39024};

TEST_F(CChildFrameCommandsTest, TheStartUpOptionsDecideTheBrowsersItems)
{
    const struct
    {
        const char* options;
        bool menu;
        bool process;
    } cases[] = {{"MB", true, false},
                 {"PB", false, true},
                 {"PB;MB", true, true},
                 {"mb;pb", false, false},
                 {"", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        CChildFrame* frame = open(c.options);
        for (int id : menu_browser_items)
            EXPECT_EQ(main->command_enabled(id), c.menu) << id;
        // Without a diagram the process roles stay disabled whatever the options.
        for (int id : process_browser_items)
            EXPECT_EQ(main->command_enabled(id), c.process && id != 39109) << id;
        for (int id : filters)
            EXPECT_EQ(main->command_enabled(id), c.process) << id;
        EXPECT_EQ(frame->UsesMenuBrowser(), c.menu);
        EXPECT_EQ(frame->UsesProcessBrowser(), c.process);
    }
}

TEST_F(CChildFrameCommandsTest, FiltersNeedTheNavigationPaneAndAreCheckedWhileTheirTypeShows)
{
    CChildFrame* frame = open("PB");
    // The work tree bound to the document brings the process browser's controller, which
    // switches the filter.
    frame->GetNavigationView()->attach_document(docs.back());
    ASSERT_NE(record->get_tree(), nullptr);
    ASSERT_NE(record->get_filter(), nullptr);
    EXPECT_TRUE(main->command_enabled(39132));
    EXPECT_TRUE(checked(frame, 39132));
    ASSERT_TRUE(main->route_command(39132));
    ASSERT_FALSE(log->entries.empty());
    EXPECT_EQ(log->entries.back().type, "set_filter_event");
    EXPECT_EQ(log->entries.back().filtered, "manual");
    EXPECT_EQ(log->entries.back().stamped, record);
    EXPECT_TRUE(record->get_filter()->is_type_on(keys::manual));
    EXPECT_FALSE(checked(frame, 39132));
    ASSERT_TRUE(main->route_command(39132));
    EXPECT_TRUE(checked(frame, 39132));

    // Applications switch their support-application twins with them.
    log->entries.clear();
    ASSERT_TRUE(main->route_command(39134));
    ASSERT_EQ(log->entries.size(), 2u);
    EXPECT_EQ(log->entries[0].filtered, "application");
    EXPECT_EQ(log->entries[1].filtered, "app_by_support_app");

    ASSERT_TRUE(main->route_command(39142)); // hides the navigation pane
    EXPECT_FALSE(frame->IsPaneVisible(Pane::navigation));
    for (int id : filters)
        EXPECT_FALSE(main->command_enabled(id)) << id;
}

TEST_F(CChildFrameCommandsTest, OnlyMainProcessesTogglesTheSettingAndRefreshesTheBrowser)
{
    CChildFrame* frame = open("PB");
    sElement* process = record->get_settings(types::gct, {types::pmx, types::process});
    const struct
    {
        const char* before;
        const char* after;
        bool checked_after;
    } cases[] = {{"", "1", true}, {"1", "0", false}, {"0", "1", true}, {"yes", "0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        set_text(process, keys::main, c.before);
        log->entries.clear();
        ASSERT_TRUE(main->route_command(39018));
        EXPECT_EQ(text_of(process, keys::main), c.after);
        ASSERT_EQ(log->entries.size(), 1u);
        EXPECT_EQ(log->entries[0].type, "refresh_pxb_event");
        EXPECT_EQ(log->entries[0].stamped, record);
        EXPECT_EQ(checked(frame, 39018), c.checked_after);
    }
}

TEST_F(CChildFrameCommandsTest, PaneTogglesAreCheckedByVisibilityAndTabStripsByTheirPlace)
{
    CChildFrame* frame = open("PB;MB");
    const int toggles[] = {39141, 39142, 39143, 39028};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const Pane pane = CChildFrame::all_panes[n];
        EXPECT_TRUE(checked(frame, toggles[n]));
        ASSERT_TRUE(main->route_command(toggles[n]));
        EXPECT_FALSE(frame->IsPaneVisible(pane));
        EXPECT_FALSE(checked(frame, toggles[n]));
        ASSERT_TRUE(main->route_command(toggles[n]));
        EXPECT_TRUE(frame->IsPaneVisible(pane));
    }
    EXPECT_TRUE(checked(frame, 39144));
    EXPECT_FALSE(checked(frame, 39146));
    ASSERT_TRUE(main->route_command(39146));
    EXPECT_FALSE(checked(frame, 39144));
    EXPECT_TRUE(checked(frame, 39146));
    EXPECT_TRUE(checked(frame, 39148));
    ASSERT_TRUE(main->route_command(39150));
    EXPECT_TRUE(checked(frame, 39150));
    EXPECT_FALSE(checked(frame, 39148));
}

TEST_F(CChildFrameCommandsTest, RefreshAndTreeEventsCarryTheirAttributesAndTheDocumentsStamp)
{
    open("PB;MB");
    const struct
    {
        int id;
        const char* type;
        const char* full_mode;
    } cases[] = {{39006, "refresh_all_event", ""},      {39027, "refresh_erp_event", ""},
                 {39025, "refresh_pxb_event", ""},      {39196, "expand_all_event", "true"},
                 {39197, "collapse_all_event", "true"}, {57607, "print_process", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        log->entries.clear();
        ASSERT_TRUE(main->route_command(c.id));
        ASSERT_EQ(log->entries.size(), 1u);
        EXPECT_EQ(log->entries[0].type, c.type);
        EXPECT_EQ(log->entries[0].full_mode, c.full_mode);
        EXPECT_EQ(log->entries[0].stamped, record);
    }
}

TEST_F(CChildFrameCommandsTest, InstallationSelectionAndDocumentCountDecideTheirItems)
{
    open("PB;MB");
    // A central installation: no new documents and no Save As.
    EXPECT_FALSE(main->command_enabled(57600));
    EXPECT_FALSE(main->command_enabled(57604));
    // Nothing selected in the tree: nothing to expand, collapse or ask about.
    for (int id : {39196, 39197, 39112, 39113})
        EXPECT_FALSE(main->command_enabled(id)) << id;
    // No diagram: printing and the process view's commands are off.
    for (int id : {57607, 39158, 39157, 39156, 39020, 39110})
        EXPECT_FALSE(main->command_enabled(id)) << id;
    // No diagram and no pull-and-link tab: the viewer's commands and the tab's are off.
    for (int id : {39185, 57634, 39116, 39016, 39106, 39107, 39155})
        EXPECT_FALSE(main->command_enabled(id)) << id;
    // The document's properties have no condition; the list's columns need the list pane.
    EXPECT_TRUE(main->command_enabled(39037));
    EXPECT_TRUE(main->command_enabled(39036));
    // The worklist browser and the window's Move and Maximize stay off and do nothing.
    for (int id : {39077, 61456, 61488}) {
        EXPECT_FALSE(main->command_enabled(id)) << id;
        EXPECT_TRUE(main->route_command(id)) << id;
    }
    EXPECT_FALSE(main->command_enabled(39097));
    EXPECT_FALSE(main->command_enabled(39098));
    open("PB;MB");
    EXPECT_TRUE(main->command_enabled(39097));
    EXPECT_TRUE(main->command_enabled(39098));

    make_local();
    EXPECT_TRUE(main->command_enabled(57604));
}

// New, Save As and the window switches are the main frame's to run: the frame only rules on
// them, and on a local installation leaves New and Save As to the rest of the routing.
TEST_F(CChildFrameCommandsTest, TheMainFramesCommandsAreLeftToItsRouting)
{
    CChildFrame* frame = open("PB;MB");
    const struct
    {
        int id;
        bool central_rule; // the frame rules on it on a central installation
        bool local_rule;
    } cases[] = {{57600, true, false}, {57604, true, false},  {39097, true, true},
                 {39098, true, true},  {57601, false, false}, {39167, false, false}};
    for (bool local : {false, true}) {
        if (local)
            make_local();
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.id << (local ? " local" : " central"));
            EXPECT_FALSE(frame->OnCmdMsg(c.id));
            CChildFrame::CommandState state;
            EXPECT_EQ(frame->OnUpdateCmd(c.id, state), local ? c.local_rule : c.central_rule);
        }
    }
}

} // namespace

namespace {

TEST_F(CChildFrameCommandsTest, TheReleaseSubmenusItemsShowTheirStateAndRunThroughTheRouting)
{
    open("PB");
    QMenu* tree = find_menu(*main->menuBar(), {"&View", "Tre&e"});
    ASSERT_NE(tree, nullptr);
    QAction* only_main = nullptr;
    for (QAction* action : tree->actions())
        if (action->data().toInt() == 39018)
            only_main = action;
    ASSERT_NE(only_main, nullptr);
    sElement* process = record->get_settings(types::gct, {types::pmx, types::process});
    set_text(process, keys::main, "1");
    emit tree->aboutToShow();
    EXPECT_TRUE(only_main->isEnabled());
    EXPECT_TRUE(only_main->isCheckable());
    EXPECT_TRUE(only_main->isChecked());
    log->entries.clear();
    only_main->trigger();
    EXPECT_EQ(text_of(process, keys::main), "0");
    ASSERT_EQ(log->entries.size(), 1u);
    EXPECT_EQ(log->entries[0].type, "refresh_pxb_event");
    emit tree->aboutToShow();
    EXPECT_FALSE(only_main->isChecked());

    // Without the process browser every item of the submenu is disabled.
    set_text(record->get_settings(types::sct, {types::general, types::user_startup_options}),
             keys::user_startup_options, "MB");
    emit tree->aboutToShow();
    for (QAction* action : tree->actions()) {
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->isEnabled()) << action->data().toInt();
        }
    }
}

} // namespace

namespace {

// The tree's "Find" reaches the frame as a pane host: each frame opens its own document's
// Find dialog, not the active one's.
TEST_F(CChildFrameCommandsTest, ThePaneHostsSearchOpensItsOwnDocumentsFindDialog)
{
    CChildFrame* first = open("PB;MB");
    CLindralDoc* first_doc = docs.back();
    open("PB;MB");
    CLindralDoc* second_doc = docs.back();
    PaneHost* host = first;
    host->ShowSearchDialog(nullptr);
    SearchDialog* dialog = first_doc->GetSearchDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(second_doc->GetSearchDialog(), nullptr);
}

} // namespace

namespace {

// The tab commands bring their own page forward; without a browser control there is no
// Information page, and its command leaves the pane as it is.
TEST_F(CChildFrameCommandsTest, TabCommandsSelectTheirOwnPage)
{
    const bool before = NavigationView::is_browser_control_installed();
    const struct
    {
        bool browser;
        int command;
        const char* front;
    } cases[] = {
        {false, 39119, "History"}, {false, 39118, "Process"},    {false, 39117, "Process"},
        {true, 39119, "History"},  {true, 39118, "Information"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + (c.browser ? " with a browser" : " without"));
        NavigationView::set_browser_control_installed(c.browser);
        CChildFrame* frame = open("PB;MB");
        InformationView* pane = frame->GetInformationView();
        ASSERT_NE(pane, nullptr);
        pane->select_tab(0);
        EXPECT_TRUE(frame->OnCmdMsg(c.command));
        ASSERT_NE(pane->get_current_tab(), nullptr);
        EXPECT_EQ(pane->get_current_tab()->get_name().toStdString(), c.front);
        EXPECT_TRUE(pane->get_current_tab()->isVisible());
    }
    NavigationView::set_browser_control_installed(before);
}

} // namespace

namespace {

// A process property that has content and records its openings.
class RecordingProperty : public lxProperty
{
public:
    explicit RecordingProperty(const char* type) { set_type(sType(type)); }
    bool has_content() override { return true; }
    void open() override { ++opened; }
    int opened = 0;
};

// Keeps the document properties the tree control shows.
class PropertiesShown : public sSubscriber
{
public:
    PropertiesShown() { subscribe(sType("view_properties"), nullptr); }
    ~PropertiesShown() override { unsubscribeAll(); }
    void process(sEvent&) override { ++shown; }
    int shown = 0;
};

// The commands whose operations the panes and the process view have: each enabled by its rule
// and running its operation.
TEST_F(CChildFrameCommandsTest, TheViewerAndPaneCommandsRunTheirOperations)
{
    CChildFrame* frame = open("PB;MB");
    InformationView* information = frame->GetInformationView();
    information->select_page(InformationView::Page::process);
    ProcessView* view = information->GetProcessView();
    ASSERT_NE(view, nullptr);
    lxDiagram diagram;
    auto* help = new RecordingProperty("lx_text");
    ASSERT_EQ(diagram.insert(help), 0);
    view->show_diagram(&diagram, nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(view->HasDiagram());

    // The diagram has a help text, but neither a URL nor a support application.
    for (int id : {57607, 39185, 57634, 39155, 39016})
        EXPECT_TRUE(main->command_enabled(id)) << id;
    for (int id : {39106, 39107})
        EXPECT_FALSE(main->command_enabled(id)) << id;
    ASSERT_TRUE(main->route_command(39016));
    EXPECT_EQ(help->opened, 1);

    QApplication::clipboard()->clear();
    ASSERT_TRUE(main->route_command(57634));
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->hasImage());

    ASSERT_TRUE(main->route_command(39155));
    EXPECT_TRUE(view->IsFitInWindow());

    // The preview runs with the frame in print-preview mode, on the frame's process view.
    std::vector<std::pair<ProcessView*, bool>> previews;
    auto previous = CChildFrame::print_preview_shower().install([&](ProcessView& shown, QWidget*) {
        previews.emplace_back(&shown, frame->IsPrintPreviewMode());
    });
    ASSERT_TRUE(main->route_command(39185));
    CChildFrame::print_preview_shower().install(std::move(previous));
    EXPECT_EQ(previews, (std::vector<std::pair<ProcessView*, bool>>{{view, true}}));
    EXPECT_FALSE(frame->IsPrintPreviewMode());
    view->show_diagram(nullptr, nullptr);

    // The list's columns through its own dialog, while the list pane shows.
    int customized = 0;
    auto previous_runner = LindralListView::properties_dialog_runner().install(
        [&](LindralListView& list) { customized += &list == frame->GetListView(); });
    ASSERT_TRUE(main->route_command(39036));
    EXPECT_EQ(customized, 1);
    frame->HidePane(Pane::list);
    EXPECT_FALSE(main->command_enabled(39036));
    LindralListView::properties_dialog_runner().install(std::move(previous_runner));

    // The document's properties from the active tree's control.
    frame->GetNavigationView()->attach_document(docs.back());
    PropertiesShown shown;
    // The frame's dialogs show the properties as a modal sheet, closed here once it is up.
    bool sheet_shown = false;
    QTimer::singleShot(0, [&sheet_shown] {
        if (QWidget* sheet = QApplication::activeModalWidget()) {
            sheet_shown = true;
            sheet->close();
        }
    });
    ASSERT_TRUE(main->route_command(39037));
    EXPECT_EQ(shown.shown, 1);
    EXPECT_TRUE(sheet_shown);
}

} // namespace

namespace {

// The child window's own Move and Maximize stay disabled.
TEST_F(CChildFrameCommandsTest, TheWindowsMoveAndMaximizeAreDisabled)
{
    CChildFrame* frame = open("PB;MB");
    QMenu* system = frame->systemMenu();
    ASSERT_NE(system, nullptr);
    emit system->aboutToShow();
    std::vector<int> disabled;
    for (QAction* item : system->actions()) {
        const int id = item->data().toInt();
        if (id == 61456 || id == 61488) {
            EXPECT_FALSE(item->isEnabled()) << id;
            disabled.push_back(id);
        }
    }
    EXPECT_EQ(disabled, (std::vector<int>{61456, 61488}));
}

} // namespace
