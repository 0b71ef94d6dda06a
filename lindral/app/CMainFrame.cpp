/*
 * Runs the main window: it holds the menus, toolbars, status bar and MDI area, keeps a child frame
 * for each open document and carries commands between them. add_command keeps its actions by id in
 * one map; triggering one refreshes its state and hands the id to route_command, which tries the
 * document, the child frame, this frame and the application in turn. A timer refreshes command
 * states, indicators and the title. The constructor installs hooks that reach back into the window
 * and the destructor takes them out again, so the order of both matters.
 */
#include <app/CMainFrame.h>

#include <app/CChildFrame.h>
#include <app/CLindralApp.h>
#include <app/CLindralDoc.h>
#include <app/FrameDialogHost.h>
#include <app/MainMenu.h>
#include <app/SessionEnd.h>
#include <app/StartupCounts.h>
#include <app/ShellServices.h>

#include <backend/lxLink_ERP.h>
#include <dialogs/CPropertySheetOptions.h>
#include <dialogs/ModalDialogController.h>

#include <backend/Shortcuts.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/status/StatusPanes.h>
#include <model/status/UserNotice.h>
#include <model/text/ResText.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>
#include <panes/InformationView.h>
#include <panes/LindralListView.h>
#include <panes/NavigationView.h>
#include <panes/TabView.h>
#include <shell/CBitmap.h>
#include <shell/CLindralStatusBar.h>

#include <platform/Prompt.h>

#include <model/core/lxEvent.h>
#include <model/places/Installation.h>
#include <model/status/cWaitCursor.h>

#include <kesto/sElement.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>

namespace {
// The wait between two rounds of idle work. Each round asks for the state of every registered
// command, so a shorter interval costs more and a longer one leaves buttons out of date for
// longer.
constexpr int idle_interval_ms = 250;
// The help context of the main window itself: its resource (128) among the resource help ids.
constexpr int frame_help_context = 0x10000 + 128;

// Each bar's attribute in the "toolbars" settings and the View command that shows and hides it.
struct BarFacts
{
    int bar;
    const char* key;
    int view_command;
};
constexpr BarFacts bar_facts[] = {
    {bar_number::standard, "standard", command_id::ViewStandardBar},
    {bar_number::worklist, "workflow", command_id::ViewWorklistBar},
    {bar_number::status, "status", command_id::ViewStatusBar},
    {bar_number::run_program, "runprogram", command_id::ViewRunProgramBar},
};

// Gives null for a bar number that has no row in the table; SetBarVisible uses that to refuse
// unknown bars.
const char* bar_key(int bar)
{
    for (const BarFacts& facts : bar_facts)
        if (facts.bar == bar)
            return facts.key;
    return nullptr;
}

// The bar that the View command `id` shows and hides; -1 for any other command.
int bar_of_view_command(int id)
{
    for (const BarFacts& facts : bar_facts)
        if (facts.view_command == id)
            return facts.bar;
    return -1;
}

// Notes that the window it watches was painted whole once the start-up was over.
class StartupPaintWatch : public QObject
{
public:
    // The window is the parent, so the watch lives as long as the window it filters and nobody has
    // to delete it.
    explicit StartupPaintWatch(QWidget* window) : QObject(window)
    {
        window->installEventFilter(this);
    }

    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || painted)
            return false;
        const CLindralApp* app = CLindralApp::instance();
        auto* window = static_cast<QWidget*>(watched);
        // A partial repaint, such as that of one changed corner, does not count: the painted
        // rectangle must equal the window's. Paints before the application is initialized do not
        // count either. Without an application object, the first whole paint is enough.
        painted = (!app || app->IsInitialized()) &&
                  static_cast<QPaintEvent*>(event)->rect() == window->rect();
        // The event is only observed; returning true here would keep the window from painting
        // itself.
        return false;
    }
};

} // namespace

Service<std::function<void()>>& CMainFrame::administrator_message_check()
{
    // Built on the first call and starting with show_administrator_message. The poll fetches the
    // function anew on every tick, so another one installed later takes effect at the next tick.
    static Service<std::function<void()>> check(show_administrator_message);
    return check;
}

// The order of the calls matters: the recent-file list and the toolbars look up actions that
// make_menus registers, and both the idle ticks and child activations use the status bar, which is
// made first.
CMainFrame::CMainFrame()
{
    setWindowIcon(ProgramIcon());
    mdi_area = new QMdiArea(this);
    setCentralWidget(mdi_area);
    make_status_bar();
    make_menus();
    // Before a key reaches its command, the command's update rule decides whether it runs.
    qApp->installEventFilter(this);
    connect(mdi_area, &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow* window) { child_activated(window); });
    update_recent_files();
    make_toolbars();
    start_idle_work();
    install_frame_services();
    update_title();
    start_administrator_message_poll();
}

void CMainFrame::make_status_bar()
{
    status_bar = new CLindralStatusBar(this);
    setStatusBar(status_bar);
    SetStatusPaneTextId(status_pane::message, string_ids::Ready);
    // The function captures this frame, which is why the destructor replaces it with an empty one.
    // An active document that is not a CLindralDoc is reported as no active document.
    CLindralStatusBar::connection_state_source().install([this]() -> int {
        auto* doc = dynamic_cast<CLindralDoc*>(GetActiveDocument());
        return doc ? doc->GetConnectionState() : CLindralStatusBar::NoActiveDocument;
    });
}

void CMainFrame::make_menus()
{
    build_main_menu(*menuBar(),
                    [this](QMenu* menu, int id, const QString& text, const QKeySequence& keys) {
                        return add_command(menu, id, text, keys);
                    });
    file_menu = find_menu(*menuBar(), {"&File"});
    const QList<QAction*> file_items = file_menu->actions();
    // The separator is found by position, as the item just before the first recent file: with that
    // file at index 9, item 8 is taken. An item put between the two in the menu would be hidden in
    // its place.
    recent_separator =
        file_items.value(file_items.indexOf(action_of(command_id::FileMruFile1)) - 1);
    // F1 and What's This without a menu item: the key of the frame's help.
    QAction* help = add_command(nullptr, command_id::Help, QString(), QKeySequence(Qt::Key_F1));
    // An action made without a menu sits on no widget, and Qt fires a shortcut only for an action
    // that was added to one, so the frame itself takes it.
    addAction(help);
    // The run-program bar's buttons.
    add_command(nullptr, command_id::RunSession, "Open the session");
    add_command(nullptr, command_id::CreateErpShortcut, "Create Shortcut");
    // This comes after the menus are built, because only the submenus that exist at the call are
    // watched.
    watch_menus(menuBar()->actions());
}

void CMainFrame::start_idle_work()
{
    // The idle work: the core's, the commands' enabling, the status bar's connection pane.
    idle_timer = new QTimer(this);
    // The core's work goes first, so the commands, indicators and title refreshed after it already
    // show what that work changed.
    connect(idle_timer, &QTimer::timeout, this, [this] {
        if (CLindralApp* app = CLindralApp::instance())
            app->OnIdle();
        update_commands();
        status_bar->OnUpdateIndicators();
        update_title();
    });
    idle_timer->start(idle_interval_ms);
}

void CMainFrame::install_frame_services()
{
    // The controller is built on the host, so the host is made first; the destructor releases them
    // the other way round.
    dialogs = std::make_unique<FrameDialogHost>(*this);
    dialog_controller = std::make_unique<ModalDialogController>(*dialogs);
    // Each install returns what was there before. The old value is kept for the destructor to put
    // back, so these hooks nest: a frame made while another one exists gives the earlier hooks
    // back when it goes.
    previous_frame_link = ObjectCore::frame_link().install(this);
    previous_pane_finder =
        PaneHost::active_host_finder().install([this]() -> PaneHost* { return active_child(); });
    // The model's notices become message boxes over this window.
    previous_notice_target = notice_target().install([this](const std::string& text) {
        const Prompt prompt = Prompt::Message(cResString(string_ids::ApplicationTitle).get_text(),
                                              text, Prompt::Icon::warning);
        static_cast<void>(prompt.DoModal(this));
    });
    previous_help_regions = help_screen_regions().install([this] { return help_regions(); });
}

void CMainFrame::start_administrator_message_poll()
{
    // The administrator's message is polled only where an administrator keeps the installation.
    if (is_local_installation() || read_setting_int(false, "Settings", "AutoMessage") != 1)
        return;
    message_timer = new QTimer(this);
    message_timer->setObjectName("administrator message poll");
    connect(message_timer, &QTimer::timeout, this, [this] {
        // A message box of an earlier tick may still be open: that tick is still running.
        if (message_check_running)
            return;
        message_check_running = true;
        if (const auto& check = administrator_message_check().get())
            check();
        message_check_running = false;
    });
    message_timer->start(message_poll_ms);
}

CMainFrame::~CMainFrame()
{
    // Child frames still open go with the MDI area after this body: their activations must not
    // reach a main frame that is half gone.
    disconnect(mdi_area, nullptr, this, nullptr);
    // The actions are children of the frame or its menus and are deleted by the base class
    // destructors, when the actions map is already gone. Their destroyed handlers would then
    // search a dead map, so they are cut off here.
    for (const auto& [id, action] : actions)
        disconnect(action, &QObject::destroyed, this, nullptr);
    // The controller holds on to the dialog host, so it goes while that host still exists.
    dialog_controller.reset();
    // From here to the connection source, each hook that captured this frame is replaced, so that
    // no later caller reaches a destroyed window through it.
    ObjectCore::frame_link().install(previous_frame_link);
    PaneHost::active_host_finder().install(std::move(previous_pane_finder));
    notice_target().install(std::move(previous_notice_target));
    help_screen_regions().install(std::move(previous_help_regions));
    CLindralStatusBar::connection_state_source().install({});
    // The override cursor belongs to the application, not to the window, and would stay on the
    // screen after the frame is gone.
    if (context_help)
        leave_context_help();
}

// Walks the menus recursively. Each one refreshes the command states just before it opens, so the
// user does not see states up to one idle interval old, and each sends its events through
// eventFilter, which needs them for F1.
void CMainFrame::watch_menus(const QList<QAction*>& items)
{
    for (QAction* item : items) {
        QMenu* menu = item->menu();
        if (!menu)
            continue;
        connect(menu, &QMenu::aboutToShow, this, [this] { update_commands(); });
        menu->installEventFilter(this);
        watch_menus(menu->actions());
    }
}

namespace {

// The rectangle of a widget on the screen; empty while it is not shown.
QRect screen_rect(const QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return {};
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// A pane's rectangle, its tab buttons' and its current tab.
template <std::size_t N>
void tab_regions(const TabView* pane, QRect& rect, std::array<QRect, N>& tabs, int& current)
{
    // A hidden or missing pane leaves an empty rectangle, and the tabs and the current index keep
    // the values the caller gave them.
    rect = screen_rect(pane);
    const QTabBar* strip = pane && !rect.isEmpty() ? pane->get_tab_ctrl() : nullptr;
    if (!strip)
        return;
    // Bounded by both the array and the strip: with room for 5 and 3 tabs, entries 0 to 2 are set;
    // with 7 tabs, the last two are dropped. `current` is not bounded and may name a tab that has
    // no entry.
    for (int i = 0; i < int(N) && i < strip->count(); ++i)
        tabs[std::size_t(i)] =
            QRect(strip->mapToGlobal(strip->tabRect(i).topLeft()), strip->tabRect(i).size());
    current = strip->currentIndex();
}

void close_popups()
{
    // Closing one popup makes the one beneath it the active popup, so the loop works its way from
    // an open submenu up to the menu it came from.
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

} // namespace

void CMainFrame::frame_help()
{
    // The handler may be empty when no help service is installed, so it is tested before each
    // call.
    const auto& help = shell_services().get().ShowHelpForCommand;
    // Over an open menu: the help of the highlighted item's command.
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        // An item that opens a submenu stands for no command, and neither does a separator; F1 on
        // them does nothing and leaves the menu open.
        QAction* item = menu->activeAction();
        if (!item || item->menu() || item->isSeparator())
            return;
        // The id is read before the popups are closed, so nothing depends on the menu or its item
        // afterwards.
        const int id = item->data().toInt();
        close_popups();
        if (help)
            help(id);
        return;
    }
    // The frame's own help context has no topic: the region under the cursor answers.
    if (help)
        help(frame_help_context);
}

// Takes a fresh snapshot of the screen at each call, since panes move and tabs change. Without an
// active document only the window and the status bar are filled in and the pane fields keep their
// defaults.
HelpScreenRegions CMainFrame::help_regions() const
{
    HelpScreenRegions regions;
    regions.main_window = isVisible() ? frameGeometry() : QRect();
    regions.status_bar = screen_rect(status_bar);
    CChildFrame* child = active_child();
    regions.has_active_document = child && child->GetDocument();
    if (!regions.has_active_document)
        return regions;
    regions.work_bar = screen_rect(child->GetPane(Pane::work_bar));
    regions.list_pane = screen_rect(child->GetListView());
    tab_regions(child->GetNavigationView(), regions.navigation_pane, regions.navigation_tabs,
                regions.navigation_current);
    tab_regions(child->GetInformationView(), regions.information_pane, regions.information_tabs,
                regions.information_current);
    return regions;
}

void CMainFrame::enter_context_help()
{
    // Override cursors form a stack. Entering twice would push two, while leaving restores only
    // one, and the help cursor would stay.
    if (context_help)
        return;
    context_help = true;
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
}

void CMainFrame::leave_context_help()
{
    context_help = false;
    QApplication::restoreOverrideCursor();
}

// Decides for each event seen in help mode: true swallows it, false lets it through. Escape leaves
// the mode, a press or release in a menu is judged by the item under it, and a press on another
// widget asks for help at that point. Other events pass, so the window goes on painting and
// tracking the mouse.
bool CMainFrame::context_help_event(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        leave_context_help();
        return true;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The menus open as usual; a chosen item gives its command's help instead of running.
    if (qobject_cast<QMenuBar*>(watched))
        return false;
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
        QAction* item = menu->actionAt(mouse->position().toPoint());
        if (item && item->menu())
            return false; // its submenu opens
        // The press is swallowed and the release that follows does the work; letting the press
        // through would start the menu's own handling of the item. A release on a separator or on
        // empty space is swallowed too, and the mode stays on.
        if (type == QEvent::MouseButtonPress || !item || item->isSeparator())
            return true;
        const int id = item->data().toInt();
        // The mode ends before the help is called. While it is on, eventFilter sends every event
        // here, so clicks in a window opened by the help call would be swallowed as well.
        leave_context_help();
        close_popups();
        if (const auto& help = shell_services().get().ShowHelpForCommand)
            help(id);
        return true;
    }
    if (type != QEvent::MouseButtonPress || !qobject_cast<QWidget*>(watched))
        return false;
    // Elsewhere: the region under the click.
    const QPoint at = mouse->globalPosition().toPoint();
    // As with a menu item, the mode ends first. The click position was copied before, so it does
    // not matter that the mouse moves on while the popups close.
    leave_context_help();
    close_popups();
    // For the length of the call, the help asks for the clicked point instead of the live cursor
    // position. The previous source is put back straight after.
    auto previous = help_cursor_position().install([at] { return at; });
    if (const auto& help = shell_services().get().ShowHelpAtCursor)
        help();
    help_cursor_position().install(std::move(previous));
    return true;
}

// Makes an action, connects it and registers it under its id. The id is also stored as the
// action's data, where the menu help and update_action read it. A second call with the same id
// replaces the map entry.
QAction* CMainFrame::add_command(QMenu* menu, int id, const QString& text, const QKeySequence& keys)
{
    // A menu owns the action it makes; without a menu the frame owns it.
    QAction* action = menu ? menu->addAction(text) : new QAction(text, this);
    action->setData(id);
    if (!keys.isEmpty())
        action->setShortcut(keys);
    // A key runs a command only while its update rule enables it, as the menus show it.
    connect(action, &QAction::triggered, this, [this, id, action] {
        // The state was last computed at an idle tick or when a menu opened and may be out of
        // date, so it is computed again right before the command runs.
        update_action(action);
        if (action->isEnabled())
            route_command(id);
    });
    // The release submenus replace the items of the tree and process submenus.
    connect(action, &QObject::destroyed, this, [this, id, action] {
        // A replacement may be registered under the same id before the old action is destroyed.
        // Erasing by id alone would then remove the new action, so the entry goes only if it still
        // points to the dying one.
        const auto found = actions.find(id);
        if (found != actions.end() && found->second == action)
            actions.erase(found);
    });
    actions[id] = action;
    return action;
}

// The font is created before the bars, which read it while they are being built.
void CMainFrame::make_toolbars()
{
    // The worklist button, the session label and the run-program box share one font.
    static_cast<void>(CreateAppFont(frame_font, frame_font_height, false, false));
    make_standard_toolbar();
    make_worklist_toolbar();
    make_run_program_toolbar();
}

void CMainFrame::make_standard_toolbar()
{
    const std::pair<int, QStyle::StandardPixmap> images[] = {
        {command_id::FileNew, QStyle::SP_FileIcon},
        {command_id::FileOpen, QStyle::SP_DialogOpenButton},
        {command_id::FileSave, QStyle::SP_DialogSaveButton},
        {command_id::About, QStyle::SP_MessageBoxInformation},
    };
    standard_toolbar = addToolBar(res_text(string_ids::StandardBarTitle));
    standard_toolbar->setObjectName("128");
    // The buttons are the menu's own actions, so enabling one changes both places. Each id listed
    // here must already have been registered by make_menus, as the action is used without a null
    // test.
    for (const auto& [id, image] : images) {
        QAction* action = action_of(id);
        action->setIcon(style()->standardIcon(image));
        if (id == command_id::About)
            standard_toolbar->addSeparator();
        standard_toolbar->addAction(action);
    }
}

void CMainFrame::make_worklist_toolbar()
{
    worklist_toolbar = addToolBar(res_text(string_ids::WorklistBarTitle));
    worklist_toolbar->setObjectName("1120");
    worklist_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The bar's own button: the same command as the menu's item, with the button's text.
    auto* worklist = new QAction(res_text(string_ids::WorklistButton), this);
    // This action is not in the actions map: update_commands does not touch it, and a click goes
    // to route_command without the check of the update rule that add_command's actions make.
    worklist->setData(command_id::ViewWorklistBar);
    connect(worklist, &QAction::triggered, this,
            [this] { route_command(command_id::ViewWorklistBar); });
    CBitmap worklist_image;
    if (worklist_image.LoadBitmap(WorklistBitmap)) {
        // Light grey is the bitmaps' mask colour.
        QPixmap image = QPixmap::fromImage(worklist_image.GetImage());
        // The pixels of that colour are masked out, so the toolbar shows through them. If the
        // bitmap fails to load, the button keeps its text alone.
        image.setMask(image.createMaskFromColor(QColor(192, 192, 192)));
        worklist->setIcon(QIcon(image));
    }
    worklist_toolbar->addAction(worklist);
    if (auto* button = qobject_cast<QToolButton*>(worklist_toolbar->widgetForAction(worklist))) {
        button->setAutoRaise(true);
        button->setFont(frame_font.GetFont());
    }
    worklist_toolbar->hide();
}

void CMainFrame::make_run_program_toolbar()
{
    run_program_toolbar = addToolBar(res_text(string_ids::RunProgramBarTitle));
    run_program_toolbar->setObjectName("1128");
    auto* label = new QLabel(res_text(string_ids::SessionLabel), run_program_toolbar);
    label->setObjectName("39252");
    label->setFont(frame_font.GetFont());
    run_program_toolbar->addWidget(label);
    run_program_box = new QComboBox(run_program_toolbar);
    run_program_box->setObjectName("1247");
    run_program_box->setEditable(true);
    // Qt does not add typed text to the list on Enter. The entries come from the document's record
    // through FillRunProgramBox.
    run_program_box->setInsertPolicy(QComboBox::NoInsert);
    run_program_box->setMinimumWidth(150);
    run_program_box->setFont(frame_font.GetFont());
    label->setBuddy(run_program_box);
    // A screen reader names the field the user types in by the label, without its mnemonic mark
    // and colon; the box itself it names by its text.
    run_program_box->lineEdit()->setAccessibleName(
        label->text().remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed());
    run_program_toolbar->addWidget(run_program_box);
    // Enter in the box runs the code as the button does.
    // The box has the focus when the user types in it; its edit field, when the key is sent on.
    run_program_box->installEventFilter(this);
    run_program_box->lineEdit()->installEventFilter(this);
    // Both buttons reuse the actions that make_menus registered without a menu, so they follow the
    // same update rules as the box.
    QAction* run = action_of(command_id::RunSession);
    run->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    run_program_toolbar->addAction(run);
    QAction* shortcut = action_of(command_id::CreateErpShortcut);
    shortcut->setIcon(style()->standardIcon(QStyle::SP_FileLinkIcon));
    run_program_toolbar->addAction(shortcut);
    run_program_toolbar->hide();
}

// The status bar is no QToolBar, so its number gives null like an unknown one; callers deal with
// it separately.
QToolBar* CMainFrame::GetToolBar(int bar) const
{
    switch (bar) {
    case bar_number::standard:
        return standard_toolbar;
    case bar_number::worklist:
        return worklist_toolbar;
    case bar_number::run_program:
        return run_program_toolbar;
    default:
        return nullptr;
    }
}

bool CMainFrame::IsBarVisible(int bar) const
{
    // isHidden tells the bar's own setting. isVisible would also be false while the main window is
    // hidden, and the bar would then count as switched off.
    if (bar == bar_number::status)
        return !status_bar->isHidden();
    QToolBar* toolbar = GetToolBar(bar);
    return toolbar && !toolbar->isHidden();
}

void CMainFrame::SetBarVisible(int bar, bool visible, int /*delay: bars change at once*/)
{
    // The table of keys also guards the code below: a bar without a key stops here, so GetToolBar
    // is not asked for a number it does not know.
    const char* key = bar_key(bar);
    if (!key)
        return;
    auto* doc = dynamic_cast<CLindralDoc*>(GetActiveDocument());
    // The choice is recorded in the settings of the active document. Without a document, a record
    // or a "toolbars" element, nothing is written and the call goes on to the bar itself.
    if (OC_Document* record = doc ? doc->GetCoreDocument() : nullptr)
        if (sElement* bars = record->get_settings(types::gct, {types::toolbars}))
            set_attribute(bars, sKey(key), sValue(visible ? "1" : "0"));
    if (bar == bar_number::status)
        status_bar->setVisible(visible);
    else if (bar == bar_number::worklist)
        worklist_toolbar->hide();
    else
        GetToolBar(bar)->setVisible(visible);
}

// Rebuilds the list from the active document's record. Clearing also empties the edit field, so
// the text the user typed is lost here; with entries the first one is shown, without any the box
// stays empty.
void CMainFrame::FillRunProgramBox()
{
    run_program_box->clear();
    auto* doc = dynamic_cast<CLindralDoc*>(GetActiveDocument());
    OC_Document* record = doc ? doc->GetCoreDocument() : nullptr;
    if (sElement* list = record ? record->get_run_programs() : nullptr)
        for (int i = 0; i < list->get_n_members(); ++i)
            run_program_box->addItem(
                QString::fromStdString(list->get_member(i)->get_value(keys::id).get_string()));
    if (run_program_box->count() > 0)
        run_program_box->setCurrentIndex(0);
}

std::string CMainFrame::run_program_text() const
{
    return run_program_box->currentText().toStdString();
}

bool CMainFrame::active_has_erp()
{
    auto* doc = dynamic_cast<CLindralDoc*>(GetActiveDocument());
    OC_Document* record = doc ? doc->GetCoreDocument() : nullptr;
    return record && record->get_erp_root();
}

// Opens the session named in the box, then remembers its code and announces it. Nothing is
// remembered or announced when the code is empty, no document is active or the link fails to open
// the session.
void CMainFrame::RunProgram()
{
    cWaitCursor wait;
    SetStatusPaneTextId(status_pane::message, string_ids::StartingApplication);
    const std::string code = run_program_text();
    if (code.empty()) {
        show_notice(cResString(string_ids::EnterSessionCode).get_text());
        return;
    }
    auto* doc = dynamic_cast<CLindralDoc*>(GetActiveDocument());
    OC_Document* record = doc ? doc->GetCoreDocument() : nullptr;
    if (!record || !record->get_erp_link().run_session(code))
        return; // the link reports its failure
    // The code is recorded before the box is refilled, so the new list includes what the record
    // took in. `code` is a copy made earlier, which matters because refilling wipes the box.
    record->add_run_program(code);
    FillRunProgramBox();
    // The session has already been opened through the link, so the event carries do_not_launch.
    // The code serves as both argument and label.
    lxEvent event(types::open_erp_shortcut_event);
    set_attribute(&event, keys::argument, code);
    set_attribute(&event, keys::label, code);
    set_attribute(&event, keys::bitmap, sValue("application_shortcut"));
    set_attribute(&event, keys::do_not_launch, sValue(1));
    publish(event);
}

// Only publishes the request. Unlike RunProgram, it neither opens the session nor adds the code to
// the record's list.
void CMainFrame::CreateShortcut()
{
    const std::string code = run_program_text();
    if (code.empty()) {
        show_notice(cResString(string_ids::EnterSessionCode).get_text());
        return;
    }
    lxEvent event(types::create_erp_shortcut_event);
    set_attribute(&event, keys::id, code);
    publish(event);
}

DialogHost& CMainFrame::dialog_host()
{
    return *dialogs;
}

int CMainFrame::ShowOptions()
{
    CPropertySheetOptions sheet(*dialogs, cResString(string_ids::OptionsCaption).get_text(), this);
    return sheet.DoModal();
}

// The timer is made only when polling is set up, so a null timer means that it was never started.
bool CMainFrame::message_poll_running() const
{
    return message_timer && message_timer->isActive();
}

// Builds the menu of bars for a point on the screen, or returns null where none belongs. The
// caller owns the result. Each item's state is taken once, now, as the menu is made afresh for
// every request.
std::unique_ptr<QMenu> CMainFrame::bar_menu_at(const QPoint& global)
{
    // Inside the active document's window the document has its own menus; without one there
    // is nothing the bars could record to.
    QMdiSubWindow* child = mdi_area->activeSubWindow();
    if (!child)
        child = mdi_area->currentSubWindow();
    if (!child || !GetActiveDocument())
        return nullptr;
    // Both the point and the rectangle are in screen coordinates; the child's own position is
    // relative to the MDI area and could not be compared with the point.
    const QRect child_rect(child->mapToGlobal(QPoint(0, 0)), child->size());
    if (child_rect.contains(global))
        return nullptr;
    auto menu = std::make_unique<QMenu>();
    const std::pair<int, const char*> items[] = {{command_id::ViewStandardBar, "&Standard"},
                                                 {command_id::ViewWorklistBar, "&Workflow"},
                                                 {command_id::ViewRunProgramBar, "&Run Program"}};
    for (const auto& [id, text] : items) {
        QAction* item = menu->addAction(text);
        item->setData(id);
        item->setEnabled(command_enabled(id));
        item->setCheckable(true);
        item->setChecked(IsBarVisible(bar_of_view_command(id)));
        // The copy `id = id` is needed because a structured binding cannot be captured by its name
        // before C++20.
        connect(item, &QAction::triggered, this, [this, id = id] { route_command(id); });
    }
    return menu;
}

QMenu* CMainFrame::createPopupMenu()
{
    // Ownership passes to the caller, who must delete the menu; null means that no menu is to be
    // shown here.
    return bar_menu_at(QCursor::pos()).release();
}

void CMainFrame::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Keyboard)
        return;
    // exec returns when the menu has closed, and the pointer deletes the menu after that, so the
    // chosen item's handler runs while the menu still exists.
    if (std::unique_ptr<QMenu> menu = bar_menu_at(event->globalPos()))
        menu->exec(event->globalPos());
}

// Installed on the application, so it sees the events of every widget before the widget does.
// Returning true ends an event's journey. Help mode is tested first because it changes what clicks
// and Escape mean everywhere.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (context_help)
        return context_help_event(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Qt sends this event before it looks for a matching shortcut, and a disabled action does
        // not answer to its key. Refreshing the actions with this key now lets one that has just
        // become available take the key press. The event itself goes on.
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const auto& [id, action] : actions)
            if (action->shortcut() == pressed)
                update_action(action);
        return false;
    }
    // F1 over a menu item (where the menu sees the key itself): the help of its command.
    if (qobject_cast<QMenu*>(watched) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        frame_help();
        return true;
    }
    // Enter in the box's edit field is the default button's command: it runs the code once,
    // and the box does not take the key as well.
    if (event->type() == QEvent::KeyPress &&
        (watched == run_program_box || watched == run_program_box->lineEdit())) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunProgram();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Handles the commands that belong to this frame. True means that the id is known here and the
// search ends, even if nothing was done: running a session without an ERP root does nothing but
// still counts as handled.
bool CMainFrame::bar_command(int id)
{
    if (const int bar = bar_of_view_command(id); bar >= 0) {
        // Toggling starts from the bar's present state, not from the recorded setting.
        SetBarVisible(bar, !IsBarVisible(bar), 0);
        return true;
    }
    switch (id) {
    case command_id::RunSession:
        if (active_has_erp())
            RunProgram();
        return true;
    case command_id::CreateErpShortcut:
        if (active_has_erp())
            CreateShortcut();
        return true;
    case command_id::FocusRunProgram:
        run_program_box->setFocus();
        return true;
    case command_id::ToolsOptions:
        static_cast<void>(ShowOptions());
        return true;
    case command_id::Help:
        frame_help();
        return true;
    default:
        return false;
    }
}

QAction* CMainFrame::action_of(int id) const
{
    const auto found = actions.find(id);
    return found == actions.end() ? nullptr : found->second;
}

// Tries each receiver in turn until one returns true; false means that nobody knew the command.
// Without an active document, the save and close commands fall through to the later receivers.
bool CMainFrame::route_command(int id)
{
    // The active document, its child frame (which has no commands of its own yet), this frame,
    // then the application.
    if (auto* doc = dynamic_cast<CLindralDoc*>(GetActiveDocument())) {
        switch (id) {
        case command_id::FileSave:
            static_cast<void>(doc->DoFileSave());
            return true;
        case command_id::FileSaveAs:
            static_cast<void>(doc->DoSave(""));
            return true;
        case command_id::FileClose:
            // A false answer from SaveModified keeps the document open. The command still counts
            // as handled, so no later receiver tries to close it again.
            if (doc->SaveModified())
                doc->OnCloseDocument();
            return true;
        default:
            break;
        }
    }
    if (CChildFrame* child = active_child())
        if (child->OnCmdMsg(id))
            return true;
    if (bar_command(id))
        return true;
    if (id == command_id::AppExit) {
        // This goes through closeEvent, so leaving by the menu asks about unsaved documents just
        // as the window's close button does.
        close();
        return true;
    }
    CLindralApp* app = CLindralApp::instance();
    return app && app->OnCmdMsg(id);
}

// Answers whether a command may run now, asking the child frame first, then the rules below, then
// the application. A new command needs a rule in one of these places, or it stays disabled.
bool CMainFrame::command_enabled(int id)
{
    CChildFrame::CommandState state;
    if (CChildFrame* child = active_child())
        if (child->OnUpdateCmd(id, state))
            return state.enabled;
    switch (id) {
    case command_id::FileSave:
    case command_id::FileSaveAs:
    case command_id::FileClose:
        return GetActiveDocument() != nullptr;
    case command_id::AppExit:
    case command_id::ViewStatusBar:
    case command_id::ViewStandardBar:
    case command_id::ViewWorklistBar:
    case command_id::ViewRunProgramBar:
    case command_id::FocusRunProgram:
    case command_id::ToolsOptions:
    case command_id::Help:
        return true;
    case command_id::WindowArrange:
        return false;
    // Without a local installation this is refused at once; with one the application has the last
    // word.
    case command_id::FileNew:
        if (!is_local_installation())
            return false;
        break;
    case command_id::RunSession:
    case command_id::CreateErpShortcut:
    case command_id::RunProgramBox:
        return active_has_erp();
    default:
        break;
    }
    // Both must hold: the application knows the command and enables it. An id nobody claims is
    // therefore disabled.
    bool enabled = false;
    CLindralApp* app = CLindralApp::instance();
    return app && app->OnUpdateCmd(id, enabled) && enabled;
}

void CMainFrame::update_commands()
{
    for (const auto& [id, action] : actions)
        update_action(action);
}

// Brings one action in line with the current state. It runs at idle ticks, when a menu opens,
// before a shortcut is matched and right before a command runs, so it must stay cheap and free of
// lasting effects.
void CMainFrame::update_action(QAction* action)
{
    const int id = action->data().toInt();
    CChildFrame::CommandState state;
    CChildFrame* child = active_child();
    // When the child frame knows the command, it decides alone, check mark included, and the
    // frame's own rules are not asked.
    if (child && child->OnUpdateCmd(id, state)) {
        action->setEnabled(state.enabled);
        action->setCheckable(state.checkable);
        // Checkable is set first because Qt ignores setChecked on an action that is not checkable.
        if (state.checkable)
            action->setChecked(state.checked);
        return;
    }
    action->setEnabled(command_enabled(id));
    const int bar = id == command_id::ViewStatusBar       ? bar_number::status
                    : id == command_id::ViewStandardBar   ? bar_number::standard
                    : id == command_id::ViewRunProgramBar ? bar_number::run_program
                                                          : -1;
    if (bar >= 0) {
        action->setCheckable(true);
        action->setChecked(IsBarVisible(bar));
    }
    if (run_program_box)
        run_program_box->setEnabled(active_has_erp());
}

void CMainFrame::update_recent_files()
{
    CLindralApp* app = CLindralApp::instance();
    const std::vector<std::string> none;
    const std::vector<std::string>& files = app ? app->GetRecentFiles() : none;
    // The recent files have consecutive ids starting at FileMruFile1, and the menu must hold
    // recent_file_count of them, since each action is used without a null test. With 2 files,
    // items 0 and 1 are shown as "&1" and "&2" and the rest are hidden.
    for (int i = 0; i < CLindralApp::recent_file_count; ++i) {
        QAction* action = action_of(command_id::FileMruFile1 + i);
        const bool shown = std::size_t(i) < files.size();
        action->setVisible(shown);
        if (shown)
            action->setText(QString("&%1 %2").arg(i + 1).arg(QString::fromStdString(files[i])));
    }
    // With no files the separator would divide nothing, so it goes with them.
    recent_separator->setVisible(!files.empty());
}

// Uses the core's title as UTF-8, or the application's name while there is no core or it has no
// title.
void CMainFrame::update_title()
{
    const char* core_title = ObjectCore::exists() ? ObjectCore::instance().get_title() : nullptr;
    const QString title = QString::fromUtf8(
        core_title ? core_title : cResString(string_ids::ApplicationTitle).get_text());
    // This runs at every idle tick, so the window system is troubled only when the text really
    // changed.
    if (windowTitle() != title)
        setWindowTitle(title);
}

// The window is placed at the first call only; later calls change how it is shown but leave alone
// the size and position the user has chosen.
void CMainFrame::show_with(int show_command)
{
    CLindralApp* app = CLindralApp::instance();
    if (!placed) {
        // Created at the remembered size, if any, and centred on the screen.
        placed = true;
        if (app && !app->GetFrameRect().isNull())
            setGeometry(app->GetFrameRect());
        else if (!testAttribute(Qt::WA_Resized))
            adjustSize(); // the size the first showing would give it
        if (const QScreen* screen = this->screen()) {
            // The whole frame, title bar and borders with it, is to be on the screen: the
            // window fits inside what the frame leaves of the screen's area.
            create();
            // The margins can be read only through the window handle, which exists once create()
            // has run. For an area of 1920 by 1040 at the origin, margins of 1 and 1 across and 31
            // and 1 down give borders of 2 by 32. A window of 800 by 600 then makes a whole of 802
            // by 632, moved to 559, 204.
            const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
            const QSize borders(frame.left() + frame.right(), frame.top() + frame.bottom());
            const QRect area = screen->availableGeometry();
            resize(size().boundedTo(area.size() - borders));
            QRect whole(QPoint(0, 0), size() + borders);
            whole.moveCenter(area.center());
            move(whole.topLeft()); // a window's position is its frame's
        }
    }
    // Values not listed here show the window in its ordinary way.
    switch (show_command) {
    case 0:
        hide();
        break;
    case 2:
    case 6:
    case 7:
        showMinimized();
        break;
    case 3:
        showMaximized();
        break;
    default:
        show();
        break;
    }
    update_title();
}

void CMainFrame::store_placement()
{
    if (CLindralApp* app = CLindralApp::instance())
        if (isVisible())
            app->SetPlacement(normalGeometry(), isMaximized() && !isMinimized());
}

CChildFrame* CMainFrame::active_child() const
{
    // The current child stays the active one while another program has the focus.
    auto* child = dynamic_cast<CChildFrame*>(mdi_area->currentSubWindow());
    // No current child was found, so the most recently activated one is taken: in this order the
    // last entry is the latest. An area without children gives null, which callers must expect.
    if (!child) {
        // A child that is active while the main window is not shown (start-up) still counts.
        const QList<QMdiSubWindow*> list =
            mdi_area->subWindowList(QMdiArea::ActivationHistoryOrder);
        child = list.isEmpty() ? nullptr : dynamic_cast<CChildFrame*>(list.back());
    }
    return child;
}

CDocument* CMainFrame::GetActiveDocument() const
{
    CChildFrame* child = active_child();
    return child ? child->GetDocument() : nullptr;
}

CLindralDoc* CMainFrame::get_active_child_document()
{
    return dynamic_cast<CLindralDoc*>(GetActiveDocument());
}

CChildFrame* CMainFrame::frame_of(CDocument* doc) const
{
    const auto found = frames.find(doc);
    return found == frames.end() ? nullptr : found->second;
}

// Makes and registers the child frame but does not show it; activate_frame does that. The entry in
// `frames` is what the later calls for this document find their frame by.
bool CMainFrame::create_frame(CDocument* doc)
{
    auto* lindral_doc = dynamic_cast<CLindralDoc*>(doc);
    auto* frame = new CChildFrame(lindral_doc, mdi_area);
    mdi_area->addSubWindow(frame);
    frames[doc] = frame;
    if (lindral_doc)
        lindral_doc->SetChildFrame(frame);
    return true;
}

void CMainFrame::activate_frame(CDocument* doc)
{
    CChildFrame* frame = frame_of(doc);
    if (!frame)
        return;
    // Child frames open maximised: the release submenus and the panes' shares count on it.
    if (!frame->isVisible())
        frame->showMaximized();
    mdi_area->setActiveSubWindow(frame);
    // Called directly as well, because the area sends no signal when the frame is already its
    // active window. The core thus knows the active document before OnInitialUpdate runs.
    child_activated(frame);
    frame->OnInitialUpdate();
}

void CMainFrame::destroy_frame(CDocument* doc)
{
    CChildFrame* frame = frame_of(doc);
    // The entry goes first, so that nothing set off by the removal can find the dying frame
    // through frame_of.
    frames.erase(doc);
    if (!frame)
        return;
    // The frame is marked before it leaves the area, so an activation change caused by the removal
    // meets a frame that knows it is going. It must leave the area before it is deleted.
    frame->set_destroying();
    mdi_area->removeSubWindow(frame);
    delete frame;
}

void CMainFrame::title_changed(CDocument* doc)
{
    if (CChildFrame* frame = frame_of(doc))
        frame->setWindowTitle(QString::fromStdString(doc->GetTitle()));
}

void CMainFrame::apply_toolbar_settings()
{
    if (CChildFrame* child = active_child())
        child->ApplyToolbarSettings();
}

void CMainFrame::save_pane_layout(CLindralDoc* doc)
{
    if (CChildFrame* frame = frame_of(doc))
        frame->SavePaneLayout();
}

void CMainFrame::save_pane_sizes(CLindralDoc* doc)
{
    if (CChildFrame* frame = frame_of(doc))
        frame->SavePaneSizes();
}

void CMainFrame::child_activated(QMdiSubWindow* window)
{
    // The area passes null when no child is active any more. The cast then gives null, no document
    // is activated, and the title and indicators are still refreshed.
    auto* child = dynamic_cast<CChildFrame*>(window);
    if (!ObjectCore::exists())
        return;
    if (child && child->GetDocument())
        static_cast<void>(ObjectCore::instance().activate_document(child->GetDocument()));
    update_title();
    status_bar->OnUpdateIndicators();
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Showing the window again after it was hidden must not start a second watch and timer.
    if (shown_once)
        return;
    shown_once = true;
    const char* probe = std::getenv("LINDRAL_STARTUP_PROBE");
    if (!probe || !*probe)
        return;
    const std::string file = probe;
    // Noted once the start-up is over (the document open, its work tree in the Work tab; a
    // connection's wait serves timers meanwhile) and the window is painted with it: the paint
    // the end of the start-up asked for, when it came before this timer, or else one of its own.
    // The program then ends.
    auto* watch = new StartupPaintWatch(this);
    auto* ending = new QTimer(this);
    // The start-up runs on after this event, so a timer polls for its end instead of waiting here,
    // which would block the very work it waits for.
    connect(ending, &QTimer::timeout, this, [this, ending, watch, file] {
        CLindralApp* app = CLindralApp::instance();
        if (app && !app->IsInitialized())
            return;
        // Stopped before anything else, so the report is written once even if a tick comes due
        // while the window closes.
        ending->stop();
        // repaint paints at once, whereas update would only queue a paint that falls after the
        // time is taken.
        if (!watch->painted)
            repaint();
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // One whole number of nanoseconds: 12 seconds and 345 nanoseconds are written as
        // 12000000345. The cast comes before the multiplication so that the product is computed in
        // 64 bits.
        std::ofstream(file) << (std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec) << "\n";
        startup_counts::report();
        close();
    });
    ending->start(1);
}

// Hands the placement to the application at each change of window state. While the window is
// minimized or maximized, the rectangle the application already has is passed back, so the
// ordinary size is not overwritten by a temporary one.
void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    CLindralApp* app = CLindralApp::instance();
    if (!app)
        return;
    // A minimized window is not maximized, though it comes back maximized when it was.
    if (isMinimized())
        app->SetPlacement(app->GetFrameRect(), false);
    else if (isMaximized())
        app->SetPlacement(app->GetFrameRect(), true);
    else
        app->SetPlacement(normalGeometry(), false);
}

// Ends the program in a fixed order: ask about unsaved documents, keep the placement, tell the
// core, close the documents, quit.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    CLindralApp* app = CLindralApp::instance();
    CDocTemplate* templ = app ? app->GetDocTemplate() : nullptr;
    // A refusal must come before any of the later steps, so that the window and its documents go
    // on unchanged.
    if (templ && !templ->SaveAllModified()) {
        event->ignore();
        return;
    }
    // Taken while the window is still visible, as store_placement skips a hidden one.
    store_placement();
    // The core hears of the end before the documents close, so it can tell this from the closing
    // of a single document.
    if (ObjectCore::exists())
        ObjectCore::instance().begin_close();
    if (templ)
        templ->CloseAllDocuments();
    event->accept();
    QCoreApplication::quit();
}
