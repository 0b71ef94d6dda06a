#include <app/CMainFrame.h>

#include <app/CChildFrame.h>
#include <app/CLindralApp.h>
#include <app/SessionEnd.h>
#include <app/CLindralDoc.h>
#include <app/FrameDialogHost.h>

#include <dialogs/CPropertySheetOptions.h>
#include <dialogs/ModalDialogController.h>

#include <backend/Shortcuts.h>
#include <model/bus/Vocabulary.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <model/status/StatusPanes.h>
#include <model/status/UserNotice.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>
#include <shell/CBitmap.h>
#include <shell/CLindralStatusBar.h>

#include <platform/Prompt.h>

#include <model/core/lxEvent.h>
#include <model/places/Installation.h>
#include <model/status/cWaitCursor.h>

#include <kesto/sElement.h>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>

namespace {
constexpr int idle_interval_ms = 250;

// A saved placement that no current screen shows (a monitor gone, another arrangement) moves
// onto the primary screen's work area, as large as it was where that fits, as the platform's
// window manager moved it.
QRect onto_a_screen(const QRect& rect)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect visible = rect.intersected(screen->geometry());
        if (visible.width() >= 10 && visible.height() >= 10)
            return rect;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return rect;
    const QRect area = primary->availableGeometry();
    return QRect(area.topLeft(), rect.size().boundedTo(area.size()));
}

// The "toolbars" settings attribute of each bar number.
const char* bar_key(int bar)
{
    switch (bar) {
    case CMainFrame::standard_bar:
        return "standard";
    case CMainFrame::worklist_bar:
        return "workflow";
    case CMainFrame::status_bar_number:
        return "status";
    case CMainFrame::run_program_bar:
        return "runprogram";
    default:
        return nullptr;
    }
}
} // namespace

Service<std::function<void()>>& CMainFrame::administrator_message_check()
{
    static Service<std::function<void()>> check(show_administrator_message);
    return check;
}

CMainFrame::CMainFrame()
{
    setWindowIcon(ProgramIcon());
    mdi_area = new QMdiArea(this);
    setCentralWidget(mdi_area);
    status_bar = new CLindralStatusBar(this);
    setStatusBar(status_bar);
    SetStatusPaneTextId(status_pane::message, string_ids::Ready);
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
    for (int i = 0; i < CLindralApp::recent_file_count; ++i)
        add_command(file_menu, CLindralApp::ID_FILE_MRU_FILE1 + i, QString());
    file_menu->addSeparator();
    add_command(file_menu, CLindralApp::ID_APP_EXIT, "E&xit");
    QMenu* view_menu = menuBar()->addMenu("&View");
    add_command(view_menu, ID_VIEW_STANDARD_BAR, "&Standard")->setCheckable(true);
    add_command(view_menu, ID_VIEW_STATUS_BAR, "Status &Bar")->setCheckable(true);
    add_command(view_menu, ID_VIEW_RUN_PROGRAM_BAR, "&Run Program")->setCheckable(true);
    QMenu* tools_menu = menuBar()->addMenu("&Tools");
    add_command(tools_menu, ID_TOOLS_OPTIONS, "&Options...");
    add_command(tools_menu, ID_TOOLS_RUN_PROGRAM, "&Run Program...");
    add_command(tools_menu, ID_RUN_PROGRAM, "Open the session");
    add_command(tools_menu, ID_CREATE_SHORTCUT, "Create Shortcut");
    // Arrange All has no place among child frames that keep their own layout.
    QMenu* window_menu = menuBar()->addMenu("&Window");
    add_command(window_menu, CLindralApp::ID_WINDOW_NEXT, "&Next");
    add_command(window_menu, CLindralApp::ID_WINDOW_PREVIOUS, "&Previous");
    QMenu* help_menu = menuBar()->addMenu("&Help");
    add_command(help_menu, CLindralApp::ID_HELP_CONTENTS, "&Contents");
    add_command(help_menu, CLindralApp::ID_HELP_INDEX, "&Index");
    add_command(help_menu, CLindralApp::ID_CONTEXT_HELP, "What's &This?");
    help_menu->addSeparator();
    add_command(help_menu, CLindralApp::ID_APP_ABOUT, "&About Lindral...");
    for (QMenu* menu : {file_menu, view_menu, tools_menu, window_menu, help_menu})
        connect(menu, &QMenu::aboutToShow, this, [this] { update_commands(); });
    connect(mdi_area, &QMdiArea::subWindowActivated, this,
            [this](QMdiSubWindow* window) { child_activated(window); });
    update_recent_files();
    make_toolbars();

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

    dialogs = std::make_unique<FrameDialogHost>(*this);
    dialog_controller = std::make_unique<ModalDialogController>(*dialogs);
    previous_frame_link = ObjectCore::frame_link().install(this);
    previous_pane_finder = PaneHost::active_host_finder().install(
        [this]() -> PaneHost* { return active_child(); });
    // The model's notices become message boxes over this window.
    previous_notice_target = notice_target().install([this](const std::string& text) {
        Prompt prompt(cResString(string_ids::ApplicationTitle).get_text(), text);
        prompt.AddButton(IDOK, "OK");
        prompt.SetCancelId(IDOK);
        prompt.SetIcon(Prompt::Icon::warning);
        static_cast<void>(prompt.DoModal(this));
    });
    update_title();

    // The administrator's message is polled only where an administrator keeps the installation.
    if (!is_local_installation() && read_setting_int(false, "Settings", "AutoMessage") == 1) {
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
}

CMainFrame::~CMainFrame()
{
    // Child frames still open go with the MDI area after this body: their activations must not
    // reach a main frame that is half gone.
    disconnect(mdi_area, nullptr, this, nullptr);
    dialog_controller.reset();
    ObjectCore::frame_link().install(previous_frame_link);
    PaneHost::active_host_finder().install(std::move(previous_pane_finder));
    notice_target().install(std::move(previous_notice_target));
    CLindralStatusBar::connection_state_source().install({});
}

QAction* CMainFrame::add_command(QMenu* menu, int id, const QString& text, const QKeySequence& keys)
{
    QAction* action = menu ? menu->addAction(text) : new QAction(text, this);
    action->setData(id);
    if (!keys.isEmpty())
        action->setShortcut(keys);
    connect(action, &QAction::triggered, this, [this, id] { route_command(id); });
    actions[id] = action;
    return action;
}

void CMainFrame::make_toolbars()
{
    auto icon = [this](QStyle::StandardPixmap which) { return style()->standardIcon(which); };
    auto text = [](unsigned id) { return QString::fromUtf8(cResString(id).get_text()); };
    // The worklist button, the session label and the run-program box share one font.
    static_cast<void>(CreateAppFont(frame_font, frame_font_height, false, false));
    const std::pair<int, QStyle::StandardPixmap> images[] = {
        {CLindralApp::ID_FILE_NEW, QStyle::SP_FileIcon},
        {CLindralApp::ID_FILE_OPEN, QStyle::SP_DialogOpenButton},
        {ID_FILE_SAVE, QStyle::SP_DialogSaveButton},
        {CLindralApp::ID_APP_ABOUT, QStyle::SP_MessageBoxInformation},
    };
    standard_toolbar = addToolBar(text(string_ids::StandardBarTitle));
    standard_toolbar->setObjectName("128");
    for (const auto& [id, image] : images) {
        QAction* action = action_of(id);
        action->setIcon(icon(image));
        if (id == CLindralApp::ID_APP_ABOUT)
            standard_toolbar->addSeparator();
        standard_toolbar->addAction(action);
    }

    worklist_toolbar = addToolBar(text(string_ids::WorklistBarTitle));
    worklist_toolbar->setObjectName("1120");
    worklist_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* worklist =
        add_command(nullptr, ID_VIEW_WORKLIST_BAR, text(string_ids::WorklistButton));
    CBitmap worklist_image;
    if (worklist_image.LoadBitmap(WorklistBitmap)) {
        // Light grey is the bitmaps' mask colour.
        QPixmap image = QPixmap::fromImage(worklist_image.GetImage());
        image.setMask(image.createMaskFromColor(QColor(192, 192, 192)));
        worklist->setIcon(QIcon(image));
    }
    worklist_toolbar->addAction(worklist);
    if (auto* button = qobject_cast<QToolButton*>(worklist_toolbar->widgetForAction(worklist))) {
        button->setAutoRaise(true);
        button->setFont(frame_font.GetFont());
    }
    worklist_toolbar->hide();

    run_program_toolbar = addToolBar(text(string_ids::RunProgramBarTitle));
    run_program_toolbar->setObjectName("1128");
    auto* label = new QLabel(text(string_ids::SessionLabel), run_program_toolbar);
    label->setObjectName("39252");
    label->setFont(frame_font.GetFont());
    run_program_toolbar->addWidget(label);
    run_program_box = new QComboBox(run_program_toolbar);
    run_program_box->setObjectName("1247");
    run_program_box->setEditable(true);
    run_program_box->setInsertPolicy(QComboBox::NoInsert);
    run_program_box->setMinimumWidth(150);
    run_program_box->setFont(frame_font.GetFont());
    label->setBuddy(run_program_box);
    run_program_toolbar->addWidget(run_program_box);
    // Enter in the box runs the code as the button does.
    run_program_box->lineEdit()->installEventFilter(this);
    QAction* run = action_of(ID_RUN_PROGRAM);
    run->setIcon(icon(QStyle::SP_MediaPlay));
    run_program_toolbar->addAction(run);
    QAction* shortcut = action_of(ID_CREATE_SHORTCUT);
    shortcut->setIcon(icon(QStyle::SP_FileLinkIcon));
    run_program_toolbar->addAction(shortcut);
    run_program_toolbar->hide();
}

QToolBar* CMainFrame::GetToolBar(int bar) const
{
    switch (bar) {
    case standard_bar:
        return standard_toolbar;
    case worklist_bar:
        return worklist_toolbar;
    case run_program_bar:
        return run_program_toolbar;
    default:
        return nullptr;
    }
}

bool CMainFrame::IsBarVisible(int bar) const
{
    if (bar == status_bar_number)
        return !status_bar->isHidden();
    QToolBar* toolbar = GetToolBar(bar);
    return toolbar && !toolbar->isHidden();
}

void CMainFrame::SetBarVisible(int bar, bool visible, int /*delay: bars change at once*/)
{
    const char* key = bar_key(bar);
    if (!key)
        return;
    auto* doc = dynamic_cast<CLindralDoc*>(GetActiveDocument());
    if (OC_Document* record = doc ? doc->GetCoreDocument() : nullptr)
        if (sElement* bars = record->get_settings(types::gct, {types::toolbars}))
            static_cast<void>(bars->set_value(sKey(key), sValue(visible ? "1" : "0")));
    if (bar == status_bar_number)
        status_bar->setVisible(visible);
    else if (bar == worklist_bar)
        worklist_toolbar->hide();
    else
        GetToolBar(bar)->setVisible(visible);
}

void CMainFrame::FillRunProgramBox()
{
    run_program_box->clear();
    auto* doc = dynamic_cast<CLindralDoc*>(GetActiveDocument());
    OC_Document* record = doc ? doc->GetCoreDocument() : nullptr;
    if (sElement* list = record ? record->get_run_programs() : nullptr)
        for (int i = 0; i < list->get_n_members(); ++i)
            run_program_box->addItem(
                QString::fromStdString(list->get_member(i)->get_value(sKey("id")).get_string()));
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
    record->add_run_program(code);
    FillRunProgramBox();
    lxEvent event(sType("open_erp_shortcut_event"));
    static_cast<void>(event.set_value(sKey("argument"), sValue(code.c_str())));
    static_cast<void>(event.set_value(sKey("label"), sValue(code.c_str())));
    static_cast<void>(event.set_value(sKey("bitmap"), sValue("application_shortcut")));
    static_cast<void>(event.set_value(sKey("do_not_launch"), sValue(1)));
    publish(event);
}

void CMainFrame::CreateShortcut()
{
    const std::string code = run_program_text();
    if (code.empty()) {
        show_notice(cResString(string_ids::EnterSessionCode).get_text());
        return;
    }
    lxEvent event(sType("create_erp_shortcut_event"));
    static_cast<void>(event.set_value(sKey("id"), sValue(code.c_str())));
    publish(event);
}

DialogHost& CMainFrame::dialog_host()
{
    return *dialogs;
}

OptionsHost& CMainFrame::options_host()
{
    return *dialogs;
}

int CMainFrame::ShowOptions()
{
    CPropertySheetOptions sheet(*dialogs, cResString(string_ids::OptionsCaption).get_text(), this);
    return sheet.DoModal();
}

bool CMainFrame::message_poll_running() const
{
    return message_timer && message_timer->isActive();
}

std::unique_ptr<QMenu> CMainFrame::bar_menu_at(const QPoint& global)
{
    // Inside the active document's window the document has its own menus; without one there
    // is nothing the bars could record to.
    QMdiSubWindow* child = mdi_area->activeSubWindow();
    if (!child)
        child = mdi_area->currentSubWindow();
    if (!child || !GetActiveDocument())
        return nullptr;
    const QRect child_rect(child->mapToGlobal(QPoint(0, 0)), child->size());
    if (child_rect.contains(global))
        return nullptr;
    auto menu = std::make_unique<QMenu>();
    const std::pair<int, const char*> items[] = {{ID_VIEW_STANDARD_BAR, "&Standard"},
                                                 {ID_VIEW_WORKLIST_BAR, "&Workflow"},
                                                 {ID_VIEW_RUN_PROGRAM_BAR, "&Run Program"}};
    for (const auto& [id, text] : items) {
        QAction* item = menu->addAction(text);
        item->setData(id);
        item->setEnabled(command_enabled(id));
        item->setCheckable(true);
        item->setChecked(IsBarVisible(id == ID_VIEW_STANDARD_BAR   ? standard_bar
                                      : id == ID_VIEW_WORKLIST_BAR ? worklist_bar
                                                                   : run_program_bar));
        connect(item, &QAction::triggered, this, [this, id = id] { route_command(id); });
    }
    return menu;
}

QMenu* CMainFrame::createPopupMenu()
{
    return bar_menu_at(QCursor::pos()).release();
}

void CMainFrame::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Keyboard)
        return;
    if (std::unique_ptr<QMenu> menu = bar_menu_at(event->globalPos()))
        menu->exec(event->globalPos());
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the box's edit field is the default button's command: it runs the code once,
    // and the box does not take the key as well.
    if (event->type() == QEvent::KeyPress && watched == run_program_box->lineEdit()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunProgram();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool CMainFrame::bar_command(int id)
{
    switch (id) {
    case ID_VIEW_STATUS_BAR:
        SetBarVisible(status_bar_number, !IsBarVisible(status_bar_number), 0);
        return true;
    case ID_VIEW_STANDARD_BAR:
        SetBarVisible(standard_bar, !IsBarVisible(standard_bar), 0);
        return true;
    case ID_VIEW_WORKLIST_BAR:
        SetBarVisible(worklist_bar, !IsBarVisible(worklist_bar), 0);
        return true;
    case ID_VIEW_RUN_PROGRAM_BAR:
        SetBarVisible(run_program_bar, !IsBarVisible(run_program_bar), 0);
        return true;
    case ID_RUN_PROGRAM:
        if (active_has_erp())
            RunProgram();
        return true;
    case ID_CREATE_SHORTCUT:
        if (active_has_erp())
            CreateShortcut();
        return true;
    case ID_FOCUS_RUN_PROGRAM:
        run_program_box->setFocus();
        return true;
    case ID_TOOLS_OPTIONS:
        static_cast<void>(ShowOptions());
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
    if (bar_command(id))
        return true;
    if (id == CLindralApp::ID_APP_EXIT) {
        close();
        return true;
    }
    CLindralApp* app = CLindralApp::instance();
    return app && app->OnCmdMsg(id);
}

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
    case ID_VIEW_STATUS_BAR:
    case ID_VIEW_STANDARD_BAR:
    case ID_VIEW_WORKLIST_BAR:
    case ID_VIEW_RUN_PROGRAM_BAR:
    case ID_FOCUS_RUN_PROGRAM:
    case ID_TOOLS_OPTIONS:
        return true;
    case ID_WINDOW_ARRANGE:
        return false;
    case CLindralApp::ID_FILE_NEW:
        if (!is_local_installation())
            return false;
        break;
    case ID_RUN_PROGRAM:
    case ID_CREATE_SHORTCUT:
    case ID_RUN_PROGRAM_BOX:
        return active_has_erp();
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

void CMainFrame::update_action(QAction* action)
{
    const int id = action->data().toInt();
    CChildFrame::CommandState state;
    auto* child = dynamic_cast<CChildFrame*>(mdi_area->activeSubWindow());
    if (child && child->OnUpdateCmd(id, state)) {
        action->setEnabled(state.enabled);
        action->setCheckable(state.checkable);
        if (state.checkable)
            action->setChecked(state.checked);
        return;
    }
    action->setEnabled(command_enabled(id));
    const int bar = id == ID_VIEW_STATUS_BAR        ? status_bar_number
                    : id == ID_VIEW_STANDARD_BAR    ? standard_bar
                    : id == ID_VIEW_RUN_PROGRAM_BAR ? run_program_bar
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
    for (int i = 0; i < CLindralApp::recent_file_count; ++i) {
        QAction* action = action_of(CLindralApp::ID_FILE_MRU_FILE1 + i);
        const bool shown = std::size_t(i) < files.size();
        action->setVisible(shown);
        if (shown)
            action->setText(QString("&%1 %2").arg(i + 1).arg(QString::fromStdString(files[i])));
    }
    recent_separator->setVisible(!files.empty());
}

void CMainFrame::update_title()
{
    const char* core_title = ObjectCore::exists() ? ObjectCore::instance().get_title() : nullptr;
    const QString title = QString::fromUtf8(
        core_title ? core_title : cResString(string_ids::ApplicationTitle).get_text());
    if (windowTitle() != title)
        setWindowTitle(title);
}

void CMainFrame::show_with(int show_command)
{
    CLindralApp* app = CLindralApp::instance();
    if (app && !app->GetFrameRect().isNull())
        setGeometry(onto_a_screen(app->GetFrameRect()));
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
    frame->resize(std::max(area.width() * 4 / 5, 320), std::max(area.height() * 4 / 5, 200));
}

void CMainFrame::store_placement()
{
    if (CLindralApp* app = CLindralApp::instance())
        if (isVisible())
            app->SetPlacement(normalGeometry(), isMaximized());
}

CChildFrame* CMainFrame::active_child() const
{
    // The current child stays the active one while another program has the focus.
    auto* child = dynamic_cast<CChildFrame*>(mdi_area->currentSubWindow());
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
    if (!frame->isVisible()) {
        frame->show();
        place_child(frame);
    }
    mdi_area->setActiveSubWindow(frame);
    child_activated(frame);
    frame->OnInitialUpdate();
}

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
        std::ofstream(file) << (std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec) << "\n";
        auto* ending = new QTimer(this);
        connect(ending, &QTimer::timeout, this, [this, ending] {
            CLindralApp* app = CLindralApp::instance();
            if (app && !app->IsInitialized())
                return;
            ending->stop();
            close();
        });
        ending->start(10);
    });
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    CLindralApp* app = CLindralApp::instance();
    if (!app)
        return;
    if (isMaximized())
        app->SetPlacement(app->GetFrameRect(), true);
    else if (!isMinimized())
        app->SetPlacement(normalGeometry(), false);
    else
        app->SetPlacement(app->GetFrameRect(), false);
}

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
