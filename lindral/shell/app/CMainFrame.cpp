/*
 * Builds the main window, passes menu commands along a chain of receivers and keeps a child frame
 * for a document from create_frame to destroy_frame. Menu actions carry their command id: a click
 * goes to route_command, while the timer and an opening menu send the same ids through
 * update_action. The constructor hooks the window into the core, the notice target and the status
 * bar's connection source, and the destructor undoes this. create_frame has to come before
 * activate_frame, and frames activated while the window is hidden wait in unplaced until show_with
 * sizes them.
 */
#include <shell/app/CMainFrame.h>

#include <shell/app/CChildFrame.h>
#include <shell/app/CLindralApp.h>
#include <shell/app/CLindralDoc.h>

#include <model/document/ObjectCore.h>
#include <model/status/StatusPanes.h>
#include <model/status/UserNotice.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>
#include <shell/CLindralStatusBar.h>

#include <platform/Prompt.h>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>

namespace {
// At 250 ms the caption, the connection pane and the commands' enabling can lag behind a change by
// about a quarter of a second.
constexpr int idle_interval_ms = 250;
}

CMainFrame::CMainFrame()
{
    mdi_area = new QMdiArea(this);
    setCentralWidget(mdi_area);
    status_bar = new CLindralStatusBar(this);
    setStatusBar(status_bar);
    SetStatusPaneTextId(status_pane::message, string_ids::Ready);
    // The status bar pulls the state through this function whenever it wants it. The function
    // captures this window, so the destructor has to take it out again.
    CLindralStatusBar::connection_state_source().install([this]() -> int {
        auto* doc = dynamic_cast<CLindralDoc*>(GetActiveDocument());
        return doc ? doc->GetConnectionState() : CLindralStatusBar::NoActiveDocument;
    });

    file_menu = menuBar()->addMenu("&File");
    add_command(file_menu, CLindralApp::ID_FILE_NEW, "&New...", QKeySequence::New);
    add_command(file_menu, CLindralApp::ID_FILE_OPEN, "&Open...", QKeySequence::Open);
    add_command(file_menu, ID_FILE_CLOSE, "&Close");
    add_command(file_menu, ID_FILE_SAVE, "&Save", QKeySequence::Save);
    add_command(file_menu, ID_FILE_SAVE_AS, "Save &As...");
    recent_separator = file_menu->addSeparator();
    // The entries start without text; update_recent_files fills, shows or hides them. It looks
    // them up by id and uses the separator, so it may run only after both exist.
    for (int i = 0; i < CLindralApp::recent_file_count; ++i)
        add_command(file_menu, CLindralApp::ID_FILE_MRU_FILE1 + i, QString());
    file_menu->addSeparator();
    add_command(file_menu, CLindralApp::ID_APP_EXIT, "E&xit");
    QMenu* window_menu = menuBar()->addMenu("&Window");
    add_command(window_menu, CLindralApp::ID_WINDOW_NEXT, "&Next");
    add_command(window_menu, CLindralApp::ID_WINDOW_PREVIOUS, "&Previous");
    QMenu* help_menu = menuBar()->addMenu("&Help");
    add_command(help_menu, CLindralApp::ID_HELP_CONTENTS, "&Contents");
    add_command(help_menu, CLindralApp::ID_HELP_INDEX, "&Index");
    add_command(help_menu, CLindralApp::ID_CONTEXT_HELP, "What's &This?");
    help_menu->addSeparator();
    add_command(help_menu, CLindralApp::ID_APP_ABOUT, "&About Lindral...");
    // Refreshing just before a menu opens keeps it from showing states left over from the last
    // timer tick.
    for (QMenu* menu : {file_menu, window_menu, help_menu})
        connect(menu, &QMenu::aboutToShow, this, [this] { update_commands(); });
    connect(mdi_area, &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow* window) { child_activated(window); });
    update_recent_files();

    // The idle work: the core's, the commands' enabling, the status bar's connection pane.
    idle_timer = new QTimer(this);
    connect(idle_timer, &QTimer::timeout, this, [this] {
        if (CLindralApp* app = CLindralApp::instance())
            app->OnIdle();
        update_commands();
        status_bar->OnUpdateIndicators();
        update_title();
    });
    idle_timer->start(idle_interval_ms);

    // install returns what was there before; it is kept so that the destructor can put it back.
    previous_frame_link = ObjectCore::frame_link().install(this);
    // The model's notices become message boxes over this window.
    previous_notice_target = notice_target().install([this](const std::string& text) {
        Prompt prompt(cResString(string_ids::ApplicationTitle).get_text(), text);
        prompt.AddButton(IDOK, "OK");
        prompt.SetCancelId(IDOK);
        prompt.SetIcon(Prompt::Icon::warning);
        static_cast<void>(prompt.DoModal(this));
    });
    update_title();
}

CMainFrame::~CMainFrame()
{
    // Child frames still open go with the MDI area after this body: their activations must not
    // reach a main frame that is half gone.
    disconnect(mdi_area, nullptr, this, nullptr);
    // The hooks point at this object, so they are replaced before it goes: the first two with
    // their predecessors, the connection source with an empty function.
    ObjectCore::frame_link().install(previous_frame_link);
    notice_target().install(std::move(previous_notice_target));
    CLindralStatusBar::connection_state_source().install({});
}

// The id is stored three ways: in the action's data for update_action, in the connected lambda for
// route_command, and as the key in actions for update_commands and action_of. A second action with
// the same id would replace the first in the map, and the first would no longer be updated.
QAction* CMainFrame::add_command(QMenu* menu, int id, const QString& text, const QKeySequence& keys)
{
    QAction* action = menu->addAction(text);
    action->setData(id);
    if (!keys.isEmpty())
        action->setShortcut(keys);
    connect(action, &QAction::triggered, this, [this, id] { route_command(id); });
    actions[id] = action;
    return action;
}

QAction* CMainFrame::action_of(int id) const
{
    const auto found = actions.find(id);
    return found == actions.end() ? nullptr : found->second;
}

// The first receiver that handles the id ends the search. Without an active CLindralDoc, the save
// and close ids fall through to the child frame and then the application.
bool CMainFrame::route_command(int id)
{
    // The active document, its child frame (which has no commands of its own yet), this frame,
    // then the application.
    if (auto* doc = dynamic_cast<CLindralDoc*>(GetActiveDocument())) {
        switch (id) {
        case ID_FILE_SAVE:
            static_cast<void>(doc->DoFileSave());
            return true;
        case ID_FILE_SAVE_AS:
            static_cast<void>(doc->DoSave(""));
            return true;
        case ID_FILE_CLOSE:
            // If the user keeps the document open, the command still counts as handled, so nobody
            // further along the chain sees it.
            if (doc->SaveModified())
                doc->OnCloseDocument();
            return true;
        default:
            break;
        }
    }
    if (auto* child = dynamic_cast<CChildFrame*>(mdi_area->activeSubWindow()))
        if (child->OnCmdMsg(id))
            return true;
    if (id == CLindralApp::ID_APP_EXIT) {
        // Exit goes through close so that closeEvent can ask about unsaved documents and may
        // refuse.
        close();
        return true;
    }
    CLindralApp* app = CLindralApp::instance();
    return app && app->OnCmdMsg(id);
}

// Unlike route_command, this asks the child frame first, and an answer from it is final. The
// application has to both know the id and set the flag; an unknown id therefore comes out
// disabled.
bool CMainFrame::command_enabled(int id)
{
    CChildFrame::CommandState state;
    if (auto* child = dynamic_cast<CChildFrame*>(mdi_area->activeSubWindow()))
        if (child->OnUpdateCmd(id, state))
            return state.enabled;
    switch (id) {
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
    case ID_FILE_CLOSE:
        return GetActiveDocument() != nullptr;
    case CLindralApp::ID_APP_EXIT:
        return true;
    default:
        break;
    }
    bool enabled = false;
    CLindralApp* app = CLindralApp::instance();
    return app && app->OnUpdateCmd(id, enabled) && enabled;
}

void CMainFrame::update_commands()
{
    for (const auto& [id, action] : actions)
        update_action(action);
}

// The child frame is asked here directly because command_enabled passes on only the enabling and
// would lose the check mark.
void CMainFrame::update_action(QAction* action)
{
    const int id = action->data().toInt();
    CChildFrame::CommandState state;
    auto* child = dynamic_cast<CChildFrame*>(mdi_area->activeSubWindow());
    if (child && child->OnUpdateCmd(id, state)) {
        action->setEnabled(state.enabled);
        // Checkable is set before checked, as a check mark shows only on a checkable action.
        action->setCheckable(state.checkable);
        if (state.checkable)
            action->setChecked(state.checked);
        return;
    }
    action->setEnabled(command_enabled(id));
}

// With two remembered files the first two entries read "&1 path" and "&2 path" and the rest are
// hidden; with none the separator goes too. Has to be called again whenever the application's list
// changes.
void CMainFrame::update_recent_files()
{
    CLindralApp* app = CLindralApp::instance();
    const std::vector<std::string> none;
    const std::vector<std::string>& files = app ? app->GetRecentFiles() : none;
    for (int i = 0; i < CLindralApp::recent_file_count; ++i) {
        QAction* action = action_of(CLindralApp::ID_FILE_MRU_FILE1 + i);
        const bool shown = std::size_t(i) < files.size();
        action->setVisible(shown);
        // The path is put in last, so a percent sign followed by a digit in it is not taken for a
        // place marker.
        if (shown)
            action->setText(QString("&%1 %2").arg(i + 1).arg(QString::fromStdString(files[i])));
    }
    recent_separator->setVisible(!files.empty());
}

void CMainFrame::update_title()
{
    const char* core_title = ObjectCore::exists() ? ObjectCore::instance().get_title() : nullptr;
    // fromUtf8 copies the text within this statement, while the temporary cResString is still
    // alive.
    const QString title = QString::fromUtf8(
        core_title ? core_title : cResString(string_ids::ApplicationTitle).get_text());
    // The timer calls this several times a second, so the caption is set only when it differs.
    if (windowTitle() != title)
        setWindowTitle(title);
}

void CMainFrame::show_with(int show_command)
{
    CLindralApp* app = CLindralApp::instance();
    // The position is set before showing, so that a maximized window has a normal size to return
    // to. A null rectangle means none is remembered.
    if (app && !app->GetFrameRect().isNull())
        setGeometry(app->GetFrameRect());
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
    // A copy is walked because place_child erases from unplaced. If the window stays hidden,
    // place_child puts each frame back and it waits for the next call.
    const std::set<CChildFrame*> waiting = unplaced;
    for (CChildFrame* frame : waiting)
        place_child(frame);
}

void CMainFrame::place_child(CChildFrame* frame)
{
    // A new child takes most of the area, its caption in view; the area has its size only once
    // the main window shows.
    if (!isVisible()) {
        unplaced.insert(frame);
        return;
    }
    unplaced.erase(frame);
    const QSize area = mdi_area->viewport()->size();
    // An area of 1000 by 700 gives a child of 800 by 560; one of 300 by 200 gives the minimum of
    // 320 by 200.
    frame->resize(std::max(area.width() * 4 / 5, 320), std::max(area.height() * 4 / 5, 200));
}

// For a maximized window normalGeometry gives the size it would return to. A hidden window stores
// nothing and leaves the earlier values alone.
void CMainFrame::store_placement()
{
    if (CLindralApp* app = CLindralApp::instance())
        if (isVisible())
            app->SetPlacement(normalGeometry(), isMaximized());
}

CDocument* CMainFrame::GetActiveDocument() const
{
    // The current child stays the active one while another program has the focus.
    auto* child = dynamic_cast<CChildFrame*>(mdi_area->currentSubWindow());
    if (!child) {
        // A child that is active while the main window is not shown (start-up) still counts.
        const QList<QMdiSubWindow*> list =
            mdi_area->subWindowList(QMdiArea::ActivationHistoryOrder);
        // In activation order the most recently activated window is the last one.
        child = list.isEmpty() ? nullptr : dynamic_cast<CChildFrame*>(list.back());
    }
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

// A document of another kind gets a frame with a null document, which GetActiveDocument then
// reports as no document. The frame is not shown here; activate_frame does that.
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
    // Only a frame that is not yet visible is sized, so activating it again keeps the size the
    // user gave it.
    if (!frame->isVisible()) {
        frame->show();
        place_child(frame);
    }
    mdi_area->setActiveSubWindow(frame);
    // Called directly because Qt sends no activation signal for a window that is already active.
    // After a real change it may run twice.
    child_activated(frame);
    // Comes last because it may connect to the back end; by then the frame is up and the core
    // knows the active document. The frame does this work only once.
    frame->OnInitialUpdate();
}

// Both frames and unplaced drop the pointer before the delete, so no later lookup or show_with can
// reach a dead frame. The destroying flag keeps closing from asking about saving, and
// removeSubWindow gives up the area's ownership, which makes the delete necessary.
void CMainFrame::destroy_frame(CDocument* doc)
{
    CChildFrame* frame = frame_of(doc);
    frames.erase(doc);
    if (!frame)
        return;
    unplaced.erase(frame);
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
    if (auto* child = dynamic_cast<CChildFrame*>(mdi_area->activeSubWindow()))
        child->ApplyToolbarSettings();
}

// The frame is looked up by document, so this also works for one that is not active.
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

// Qt passes null when no child is active any more; then only the caption and the indicators are
// refreshed and the core is not told.
void CMainFrame::child_activated(QMdiSubWindow* window)
{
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
    if (shown_once)
        return;
    // Set before the probe is looked at, so that hiding and showing the window again does not
    // start a second measurement.
    shown_once = true;
    const char* probe = std::getenv("LINDRAL_STARTUP_PROBE");
    if (!probe || !*probe)
        return;
    const std::string file = probe;
    // Queued: the window's first paint comes before. The program ends once its start-up is
    // over (a connection's wait serves timers meanwhile).
    QTimer::singleShot(0, this, [this, file] {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // The seconds are widened to 64 bits before multiplying: 5 s and 250 ns are written as
        // 5000000250.
        std::ofstream(file) << (std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec) << "\n";
        auto* ending = new QTimer(this);
        connect(ending, &QTimer::timeout, this, [this, ending] {
            CLindralApp* app = CLindralApp::instance();
            if (app && !app->IsInitialized())
                return;
            // Stopped before close, since a question asked while closing runs an event loop in
            // which the timer would fire again.
            ending->stop();
            close();
        });
        ending->start(10);
    });
}

// Saving is asked first, while refusing still leaves everything as it was. The placement is stored
// while the window is still visible, as store_placement skips a hidden one, and the core hears of
// the closing before the documents go.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    CLindralApp* app = CLindralApp::instance();
    CDocTemplate* templ = app ? app->GetDocTemplate() : nullptr;
    if (templ && !templ->SaveAllModified()) {
        event->ignore();
        return;
    }
    store_placement();
    if (ObjectCore::exists())
        ObjectCore::instance().begin_close();
    if (templ)
        templ->CloseAllDocuments();
    event->accept();
    QCoreApplication::quit();
}
