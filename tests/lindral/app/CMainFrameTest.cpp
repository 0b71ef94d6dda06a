// The main frame's bars and run-program box: the bars that follow and record the document's
// toolbar settings, the bar menu of a right click, the run-program box that starts a session
// and publishes its events, the Window menu, the administrator-message poll and the placement
// it keeps.
#include "AppTestKit.h"

#include <app/CChildFrame.h>
#include <app/CMainFrame.h>

#include <model/bus/Vocabulary.h>
#include <model/bus/sSubscriber.h>
#include <model/core/lxEvent.h>
#include <model/text/StringIds.h>
#include <shell/CLindralStatusBar.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace app_test;

namespace {

// Keeps the run-program box's events with the attributes the tests read.
class ShortcutEvents : public sSubscriber
{
public:
    // Both types are recorded by one subscriber, so lines keeps the order in which the two kinds
    // of event arrive.
    ShortcutEvents()
    {
        subscribe(sType("open_erp_shortcut_event"), nullptr);
        subscribe(sType("create_erp_shortcut_event"), nullptr);
    }
    // Unsubscribes while process() and the two vectors still exist. The members are destroyed only
    // after this body has run.
    ~ShortcutEvents() override { unsubscribeAll(); }
    void process(sEvent& event) override
    {
        // Any type other than the open event is written as "create". That holds because the
        // constructor subscribes to just these two types, so a third subscription would need its
        // own branch.
        std::string line = event.is_of_type(sType("open_erp_shortcut_event")) ? "open" : "create";
        // The fixed key order makes the text comparable whatever order the publisher set the
        // attributes in. Nil values are left out, so an event carrying only an id of SES02 reads
        // "create id=SES02".
        for (const char* key : {"argument", "label", "bitmap", "do_not_launch", "id"}) {
            const sValue value = event.get_value(sKey(key));
            if (!value.is_nill())
                line += std::string(" ") + key + "=" + value.get_string();
        }
        lines.push_back(line);
        // Pushed together with the line, so stamped[i] is the document of lines[i].
        stamped.push_back(ObjectCore::instance().find_document_by_stamp(&event));
    }
    std::vector<std::string> lines;
    std::vector<OC_Document*> stamped;
};

class CMainFrameTest : public MainFrameFixture
{
protected:
    // Looks the settings up again on each call, so a test that opens another document reads the
    // settings of the record in use at that moment.
    sElement* bars() { return record->get_settings(types::gct, {types::toolbars}); }
    std::vector<std::string> session_calls() const { return calls_of("startSession"); }
};

TEST_F(CMainFrameTest, EachBarRecordsItsVisibilityAndTheWorklistBarStaysHidden)
{
    open();
    // In each row, visible is what is asked for and recorded, and shown is what the bar then
    // reports. They differ only for the worklist bar: asking for it records "1" under "workflow",
    // yet it stays hidden.
    const struct
    {
        int bar;
        const char* key;
        bool visible;
        bool shown;
    } cases[] = {
        {bar_number::standard, "standard", false, false},
        {bar_number::standard, "standard", true, true},
        {bar_number::worklist, "workflow", true, false},
        {bar_number::status, "status", false, false},
        {bar_number::status, "status", true, true},
        {bar_number::run_program, "runprogram", true, true},
        {bar_number::run_program, "runprogram", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.visible ? " on" : " off"));
        main->SetBarVisible(c.bar, c.visible, 0);
        EXPECT_EQ(text_of(bars(), sKey(c.key)), c.visible ? "1" : "0");
        EXPECT_EQ(main->IsBarVisible(c.bar), c.shown);
    }
    // The status bar is not a tool bar and is reached through GetStatusBar(), so this lookup
    // answers null for it, as it does for the number 4.
    EXPECT_EQ(main->GetToolBar(bar_number::status), nullptr);
    EXPECT_EQ(main->GetToolBar(4), nullptr);
    // The menu items toggle the bars and show their state.
    main->route_command(command_id::ViewStandardBar);
    // The table's last row for this bar left it visible, so one menu command must hide it.
    EXPECT_FALSE(main->IsBarVisible(bar_number::standard));
    QAction* standard = main->action_of(command_id::ViewStandardBar);
    // The check mark is brought up to date by this call, so it has to come before the mark is
    // read.
    main->update_action(standard);
    EXPECT_FALSE(standard->isChecked());
    main->route_command(command_id::ViewStatusBar);
    // The status bar was last switched on in the table, so the toggle must both record "0" and
    // hide it.
    EXPECT_EQ(text_of(bars(), sKey("status")), "0");
    EXPECT_TRUE(main->GetStatusBar()->isHidden());
}

// The rows cover an empty, a "0" and a "1" setting for the standard bar. An empty value counts as
// visible, so only "0" hides it.
TEST_F(CMainFrameTest, TheDocumentsSettingsDecideTheBarsOnActivation)
{
    // A new document without the back end's menus: the run-program bar stays hidden whatever
    // is recorded; the worklist bar is always hidden.
    const struct
    {
        const char* standard;
        const char* runprogram;
        const char* workflow;
        bool standard_shown;
    } cases[] = {
        {"", "", "1", true},
        {"0", "1", "1", false},
        {"1", "0", "0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.standard) + "/" + c.runprogram);
        CChildFrame* frame = open();
        ASSERT_EQ(record->get_erp_root(), nullptr);
        // The bar is switched on first, so finding it hidden afterwards shows that applying the
        // settings hid it. This call also records a value, so it must come before the set_text()
        // calls, which put the row's own values in place.
        main->SetBarVisible(bar_number::run_program, true, 0);
        set_text(bars(), sKey("standard"), c.standard);
        set_text(bars(), sKey("runprogram"), c.runprogram);
        set_text(bars(), sKey("workflow"), c.workflow);
        frame->ApplyToolbarSettings();
        EXPECT_EQ(main->IsBarVisible(bar_number::standard), c.standard_shown);
        EXPECT_FALSE(main->IsBarVisible(bar_number::run_program));
        EXPECT_FALSE(main->IsBarVisible(bar_number::worklist));
        // Applying records nothing.
        EXPECT_EQ(text_of(bars(), sKey("runprogram")), c.runprogram);
    }
}

TEST_F(CMainFrameTest, TheBoxListsTheRunProgramsInOrderWithTheFirstSelected)
{
    open();
    QComboBox* box = main->GetRunProgramBox();
    // The stray item shows that filling replaces the old content: with no run programs recorded,
    // the count must fall to 0 and not stay at 1.
    box->addItem("stale");
    main->FillRunProgramBox();
    EXPECT_EQ(box->count(), 0);
    // B2 is added before A1, so the expected A1, B2 is not the order of adding.
    record->add_run_program("B2");
    record->add_run_program("A1");
    main->FillRunProgramBox();
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), "A1");
    EXPECT_EQ(box->itemText(1), "B2");
    EXPECT_EQ(box->currentText(), "A1");
}

TEST_F(CMainFrameTest, TheBarMenuShowsOutsideTheActiveChildOnlyWithTheVisibleBarsChecked)
{
    QToolBar* standard = main->GetToolBar(bar_number::standard);
    // bar_menu_at() is given global screen coordinates, so each point is mapped from its own
    // widget.
    const QPoint on_toolbar = standard->mapToGlobal(standard->rect().center());
    // No document window: no menu anywhere.
    EXPECT_EQ(main->bar_menu_at(on_toolbar), nullptr);

    CChildFrame* frame = open();
    main->SetBarVisible(bar_number::run_program, false, 0);
    // The centre of the child frame lies in the document's own area, where the bar menu must not
    // appear even though a document is open.
    const QPoint inside = frame->mapToGlobal(frame->rect().center());
    EXPECT_EQ(main->bar_menu_at(inside), nullptr);
    const QPoint on_status = main->GetStatusBar()->mapToGlobal(QPoint(5, 5));
    for (const QPoint& at : {on_toolbar, on_status}) {
        std::unique_ptr<QMenu> menu = main->bar_menu_at(at);
        ASSERT_NE(menu, nullptr);
        // Each item is reduced to its command id and check mark, and the whole list is compared,
        // so an extra, missing or reordered item fails. The expected list has no entry for the
        // status bar, even when the click is on it.
        std::vector<std::pair<int, bool>> items;
        for (QAction* item : menu->actions())
            items.emplace_back(item->data().toInt(), item->isChecked());
        EXPECT_EQ(items,
                  (std::vector<std::pair<int, bool>>{{command_id::ViewStandardBar, true},
                                                     {command_id::ViewWorklistBar, false},
                                                     {command_id::ViewRunProgramBar, false}}));
    }
}

// The key goes where the user's key goes: to the widget that has the focus once the box is
// focused (the box itself, not its edit field).
void press_in_focused_box(CMainFrame* main, int key, Qt::KeyboardModifiers modifiers = {})
{
    // The ASSERTs in this helper leave only the helper when they fail, and the calling test goes
    // on. The window must be active before the box can take the focus, hence the wait.
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    // The bar may be hidden because of the document's settings, and a hidden widget cannot take
    // the focus. It is shown through the menu's command, which toggles, so it is sent only when
    // the bar is hidden.
    if (!main->IsBarVisible(bar_number::run_program)) {
        ASSERT_TRUE(main->route_command(command_id::ViewRunProgramBar));
        QApplication::processEvents();
    }
    ASSERT_TRUE(main->GetRunProgramBox()->isVisible());
    // Enabled as the idle work enables it for a document with the back end's menus, which this
    // fixture's document does not load.
    main->GetRunProgramBox()->setEnabled(true);
    main->GetRunProgramBox()->setFocus(Qt::ShortcutFocusReason);
    // Qt may hand the focus to the box or to a child of it, so both are accepted, and the key is
    // sent to whichever widget really has it.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    ASSERT_TRUE(focused == main->GetRunProgramBox() ||
                main->GetRunProgramBox()->isAncestorOf(focused));
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    // sendEvent() delivers at once and does not take ownership, so the events can live on the
    // stack and their effects are complete when the helper returns.
    QApplication::sendEvent(focused, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(focused, &release);
}

TEST_F(CMainFrameTest, EnterInTheBoxStartsTheSessionAsTheButtonDoes)
{
    install();
    open();
    ShortcutEvents events;
    // Three ways of starting are tried in turn: the main Enter key, the button's method and the
    // keypad's Enter. Qt reports the two keys as different codes, so each needs its own case.
    QComboBox* box = main->GetRunProgramBox();
    box->setEditText("SES01");
    press_in_focused_box(main.get(), Qt::Key_Return);
    box->setEditText("SES02");
    main->RunProgram();
    box->setEditText("SES03");
    press_in_focused_box(main.get(), Qt::Key_Enter, Qt::KeypadModifier);
    // One call for each start. A key handled both by the box and by the window would give more
    // than three.
    EXPECT_EQ(session_calls().size(), 3u);
    // Each started code goes first in the list, and the box shows the list.
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), "SES03");
    EXPECT_EQ(box->itemText(1), "SES02");
    EXPECT_EQ(box->itemText(2), "SES01");
    // Each start publishes an open event with the code as both argument and label and with
    // do_not_launch set to 1. The sessions themselves are counted through session_calls() above.
    EXPECT_EQ(events.lines,
              (std::vector<std::string>{
                  "open argument=SES01 label=SES01 bitmap=application_shortcut do_not_launch=1",
                  "open argument=SES02 label=SES02 bitmap=application_shortcut do_not_launch=1",
                  "open argument=SES03 label=SES03 bitmap=application_shortcut do_not_launch=1"}));
    EXPECT_EQ(events.stamped, (std::vector<OC_Document*>{record, record, record}));
}

TEST_F(CMainFrameTest, CreateShortcutPublishesTheCodeStampedWithTheActiveDocument)
{
    open();
    ShortcutEvents events;
    // setEditText() changes only the typed text and adds no list item, so the code published must
    // come from the edit field.
    main->GetRunProgramBox()->setEditText("SES02");
    main->CreateShortcut();
    EXPECT_EQ(events.lines, std::vector<std::string>{"create id=SES02"});
    EXPECT_EQ(events.stamped, std::vector<OC_Document*>{record});
}

TEST_F(CMainFrameTest, AnEmptyBoxAsksForACodeAndDoesNothingElse)
{
    install();
    open();
    ShortcutEvents events;
    QComboBox* box = main->GetRunProgramBox();
    box->setEditText("");
    // The three ways share one expectation, so they are kept as functions and run by the same
    // loop, whose index names the failing one.
    const std::function<void()> ways[] = {
        [&] { press_in_focused_box(main.get(), Qt::Key_Return); },
        [&] { main->RunProgram(); },
        [&] { main->CreateShortcut(); },
    };
    for (std::size_t i = 0; i < std::size(ways); ++i) {
        // Cleared before each way, so the comparison below demands exactly one prompt from each. A
        // key that asked on both press and release would fail.
        prompts.texts.clear();
        ways[i]();
        EXPECT_EQ(prompts.texts,
                  std::vector<std::string>{cResString(string_ids::EnterSessionCode).get_text()})
            << i;
    }
    // Checked once after all three ways, since nothing clears the recorded calls or events in
    // between.
    EXPECT_TRUE(session_calls().empty());
    EXPECT_TRUE(events.lines.empty());
}

TEST_F(CMainFrameTest, TheBoxAndItsCommandsNeedADocumentWithTheBackEndsMenus)
{
    for (int id :
         {command_id::RunSession, command_id::CreateErpShortcut, command_id::RunProgramBox})
        EXPECT_FALSE(main->command_enabled(id)) << id;
    open();
    // The expectation follows the record's back-end root and is not a fixed value, so it holds
    // whether or not the opened document has the menus.
    for (int id :
         {command_id::RunSession, command_id::CreateErpShortcut, command_id::RunProgramBox})
        EXPECT_EQ(main->command_enabled(id), record->get_erp_root() != nullptr) << id;
    // The options sheet needs no session.
    EXPECT_TRUE(main->command_enabled(command_id::ToolsOptions));
}

TEST_F(CMainFrameTest, TheWindowMenuHasNoArrangeAll)
{
    // Items are recognised by their command id and not by their text. An item without data gives 0
    // from toInt(), and a top-level action without a menu has nothing to search.
    for (QAction* top : main->menuBar()->actions()) {
        if (!top->menu())
            continue;
        for (QAction* item : top->menu()->actions())
            EXPECT_NE(item->data().toInt(), command_id::WindowArrange) << top->text().toStdString();
    }
    EXPECT_FALSE(main->command_enabled(command_id::WindowArrange));
}

TEST_F(CMainFrameTest, TheStandardBarSharesTheMenusActionsAndTheirImages)
{
    QToolBar* standard = main->GetToolBar(bar_number::standard);
    int buttons = 0;
    for (QAction* action : standard->actions()) {
        if (action->isSeparator())
            continue;
        ++buttons;
        // The pointers are compared: a single action serves both the menu and the bar, so its
        // enabled and checked states cannot drift apart.
        EXPECT_EQ(main->action_of(action->data().toInt()), action);
        EXPECT_FALSE(action->icon().isNull());
    }
    // Guards against a bar that is empty or holds only separators, for which the loop would pass
    // without checking anything.
    EXPECT_GT(buttons, 0);
}

TEST_F(CMainFrameTest, TheWorklistButtonTheSessionLabelAndTheBoxShareTheFrameFont)
{
    QToolBar* worklist = main->GetToolBar(bar_number::worklist);
    QToolBar* run = main->GetToolBar(bar_number::run_program);
    auto* button =
        qobject_cast<QToolButton*>(worklist->widgetForAction(worklist->actions().value(0)));
    ASSERT_NE(button, nullptr);
    // The label is found by its object name, so this name must stay the same for the test to find
    // it.
    auto* label = run->findChild<QLabel*>("39252");
    ASSERT_NE(label, nullptr);
    const std::pair<const char*, QWidget*> widgets[] = {
        {"worklist button", button}, {"session label", label}, {"box", main->GetRunProgramBox()}};
    for (const auto& [name, widget] : widgets) {
        // Qt reports a pixel size of -1 for a font whose size was set in points, so this also
        // requires the size to have been set in pixels.
        EXPECT_EQ(widget->font().pixelSize(), CMainFrame::frame_font_height) << name;
        EXPECT_FALSE(widget->font().bold()) << name;
        EXPECT_FALSE(widget->font().italic()) << name;
    }
    // The main window's own text keeps the application font.
    EXPECT_NE(main->menuBar()->font().pixelSize(), CMainFrame::frame_font_height);
}

TEST_F(CMainFrameTest, AScreenReaderNamesTheBoxsTextFieldByTheSessionLabel)
{
    QComboBox* box = main->GetRunProgramBox();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->lineEdit(), nullptr);
    box->setEditText(QStringLiteral("VA01"));
    // Qt keeps ownership of the interface it returns, so it must not be deleted here.
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(box->lineEdit());
    ASSERT_NE(field, nullptr);
    // The name has to come from the label beside the box. The typed code differs from it, so a
    // field named by its own content would fail.
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("Session"));
    // What is typed stays the field's value.
    EXPECT_EQ(field->text(QAccessible::Value), QStringLiteral("VA01"));
}

TEST_F(CMainFrameTest, TheWorklistButtonShowsItsBitmapWithTheLightGreyMasked)
{
    // The bar's button.
    QAction* worklist = main->GetToolBar(bar_number::worklist)->actions().value(0);
    // value(0) gives null for a bar without actions, and the test stops here before the action is
    // used.
    ASSERT_NE(worklist, nullptr);
    EXPECT_EQ(worklist->data().toInt(), command_id::ViewWorklistBar);
    ASSERT_FALSE(worklist->icon().isNull());
    const QImage shown = worklist->icon().pixmap(QSize(16, 16)).toImage();
    // An icon may give a smaller pixmap than was asked for. The table reads up to (15, 15), so the
    // size must be certain first.
    ASSERT_EQ(shown.size(), QSize(16, 16));
    // Table of (x, y, alpha, rgb): the grey corners are masked, the sheet's outline and paper
    // are drawn as the bitmap holds them.
    struct Pixel
    {
        int x, y, alpha;
        QRgb rgb;
    };
    const Pixel cases[] = {{0, 0, 0, 0},
                           {15, 15, 0, 0},
                           {0, 8, 0, 0},
                           {2, 2, 255, qRgb(0, 0, 0)},
                           {8, 4, 255, qRgb(255, 255, 255)},
                           {8, 6, 255, qRgb(0, 0, 160)}};
    for (const Pixel& pixel : cases) {
        const QColor colour = shown.pixelColor(pixel.x, pixel.y);
        EXPECT_EQ(colour.alpha(), pixel.alpha) << pixel.x << "," << pixel.y;
        // A fully transparent pixel has no visible colour, so for the masked rows only the alpha
        // counts and their rgb of 0 is a filler.
        if (pixel.alpha != 0) {
            EXPECT_EQ(colour.rgb(), QColor(pixel.rgb).rgb()) << pixel.x << "," << pixel.y;
        }
    }
}

TEST_F(CMainFrameTest, ThePollShowsEachNewAdministratorMessageOnce)
{
    // The fixture's frame is dropped so that the registry and the ini file can be set up before
    // the frame under test is constructed.
    main.reset();
    RegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo\\Lindral"), ERROR_SUCCESS);
    // A location other than root makes the installation central. The facts must be forgotten after
    // this write and before the new frame is made.
    ASSERT_EQ(key.SetString("Location", top + "/elsewhere"), ERROR_SUCCESS);
    forget_installation_facts();
    write_file(root + "/Lindral.ini", "[Settings]\nAutoMessage=1\n");
    std::filesystem::create_directories(root + "/msg");
    write_file(root + "/msg/message.txt", "Maintenance at noon");
    auto frame = std::make_unique<CMainFrame>();
    auto* poll = frame->findChild<QTimer*>("administrator message poll");
    ASSERT_NE(poll, nullptr);
    // The timer's signal is raised by hand, so the test need not wait for the interval. A direct
    // connection has the handler finished before the next line. Two ticks over an unchanged
    // message file must give one prompt.
    QMetaObject::invokeMethod(poll, "timeout", Qt::DirectConnection);
    QMetaObject::invokeMethod(poll, "timeout", Qt::DirectConnection);
    EXPECT_EQ(prompts.texts, std::vector<std::string>{"Maintenance at noon"});
}

TEST_F(CMainFrameTest, OnlyACentralInstallationWithAutoMessagePollsAndATickNeverNests)
{
    main.reset();
    // Polling needs both conditions: a location that is not local and the exact value "1". The
    // rows with "0", an empty value and "2" are central and still do not poll, and the local row
    // does not poll in spite of its "1".
    const struct
    {
        bool local;
        const char* auto_message;
        bool polls;
    } cases[] = {
        {true, "1", false},  {false, "0", false}, {false, "", false},
        {false, "2", false}, {false, "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.local ? "local " : "central ") + c.auto_message);
        RegKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo\\Lindral"), ERROR_SUCCESS);
        ASSERT_EQ(key.SetString("Location", c.local ? root : top + "/elsewhere"), ERROR_SUCCESS);
        forget_installation_facts();
        write_file(root + "/Lindral.ini",
                   std::string("[Settings]\nAutoMessage=") + c.auto_message + "\n");
        auto frame = std::make_unique<CMainFrame>();
        EXPECT_EQ(frame->message_poll_running(), c.polls);
        auto* poll = frame->findChild<QTimer*>("administrator message poll");
        // Without polling, the timer is not merely stopped but does not exist, so the remaining
        // checks of the row are skipped.
        ASSERT_EQ(poll != nullptr, c.polls);
        if (!poll)
            continue;
        EXPECT_EQ(poll->interval(), CMainFrame::message_poll_ms);
        // A tick while the previous one still shows its message does nothing.
        int checks = 0;
        // The replacement check raises the timer's signal again from inside itself. If ticks could
        // nest, each check would start another and the count would pass 1. The second outer tick
        // must then bring it to 2, which shows that the block ends with the first.
        auto previous_check = CMainFrame::administrator_message_check().install([&] {
            ++checks;
            QMetaObject::invokeMethod(poll, "timeout", Qt::DirectConnection);
        });
        QMetaObject::invokeMethod(poll, "timeout", Qt::DirectConnection);
        EXPECT_EQ(checks, 1);
        QMetaObject::invokeMethod(poll, "timeout", Qt::DirectConnection);
        EXPECT_EQ(checks, 2);
        // The replacement refers to this row's checks and poll, which go away at the end of the
        // iteration, so the earlier check is put back first.
        CMainFrame::administrator_message_check().install(std::move(previous_check));
    }
}

} // namespace
