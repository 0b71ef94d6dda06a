#include <app/CLindralApp.h>

#include <app/AboutDlg.h>
#include <app/AppLocks.h>
#include <app/CDocTemplate.h>
#include <app/CLindralDoc.h>
#include <app/CMainFrame.h>
#include <app/CSplashWnd.h>
#include <app/SecondStart.h>
#include <app/SessionEnd.h>
#include <app/ShellServices.h>

#include <backend/Shortcuts.h>
#include <backend/TevoMessageFilter.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <model/places/Installation.h>
#include <model/places/lxPlace.h>
#include <model/status/StatusPanes.h>
#include <model/status/UserNotice.h>
#include <model/status/cWaitCursor.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>
#include <shell/AppWaitCursor.h>
#include <shell/StandardIconStyle.h>
#include <shell/servers/ComServers.h>

#include <com/ClassFactory.h>
#include <com/ServerStart.h>
#include <com/Com.h>
#include <com/DispatchObject.h>

#include <platform/AppProfile.h>
#include <platform/ErrorCodes.h>
#include <platform/FileDialog.h>
#include <platform/Files.h>
#include <platform/Folders.h>
#include <platform/IniFile.h>
#include <platform/Prompt.h>
#include <platform/RegKey.h>
#include <platform/Shell.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <unistd.h>

namespace {

// A backup document the program keeps ("~$" names it, ".lxb" ends it, both exactly): opened only
// when the user insists.
bool is_backup_document(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    return file.compare(0, 2, "~$") == 0 && path.size() >= 4 &&
           path.compare(path.size() - 4, 4, ".lxb") == 0;
}

CLindralApp* the_app = nullptr; // not owned

constexpr CLSID document_class = make_guid("AC530B08-C714-11D2-AB30-0008C782F290");

// The document server's automation object: it has no members and keeps the program running for
// its client while it lives.
class DocumentDispatch final : public DispatchObject<>
{
public:
    DocumentDispatch() : DispatchObject<>({}) { AfxOleLockApp(); }

protected:
    ~DocumentDispatch() override { AfxOleUnlockApp(); }
    HRESULT Call(DISPID, WORD, std::vector<VARIANT>&, VARIANT&) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
};

std::string format_path(unsigned id, const std::string& path)
{
    std::string text = cResString(id).get_text();
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}

int message_box(const std::string& text, Prompt::Icon icon, bool yes_no = false)
{
    const std::string caption = cResString(string_ids::ApplicationTitle).get_text();
    const Prompt prompt =
        yes_no ? Prompt::YesNo(caption, text, icon) : Prompt::Message(caption, text, icon);
    CLindralApp* app = CLindralApp::instance();
    return prompt.DoModal(app ? app->GetMainWindow() : nullptr);
}

std::string program_path()
{
    const std::string path = QCoreApplication::applicationFilePath().toStdString();
    return path.empty() ? Folders::program_folder() + "/lindral" : path;
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Sets the default value of `key` below the classes root; a key that holds it already is left
// alone, so that a start writes the hive only when the registration changed.
void set_class_value(const std::string& key, const std::string& value)
{
    RegKey existing;
    std::string text;
    if (existing.Open(HKEY_CLASSES_ROOT, key) == ERROR_SUCCESS &&
        existing.QueryString("", text) == ERROR_SUCCESS && text == value)
        return;
    RegKey made;
    if (made.Create(HKEY_CLASSES_ROOT, key) == ERROR_SUCCESS)
        static_cast<void>(made.SetString("", value));
}

// The keys of the document server and the ".lxd" file type in the classes root.
void write_document_registration()
{
    const std::string program = quoted(program_path());
    const std::string clsid = StringFromCLSID(document_class);
    const std::string class_key = "CLSID\\" + clsid;
    const std::string prog_id = CLindralApp::document_prog_id;
    set_class_value(class_key, "Lindral Document");
    set_class_value(class_key + "\\LocalServer32", program);
    set_class_value(class_key + "\\ProgID", prog_id);
    set_class_value(prog_id, "Lindral Document");
    set_class_value(prog_id + "\\CLSID", clsid);
}

void write_file_type_registration()
{
    const std::string program = quoted(program_path());
    const std::string prog_id = CLindralApp::document_prog_id;
    set_class_value(".lxd", prog_id);
    set_class_value(prog_id, "Lindral Document");
    set_class_value(prog_id + "\\DefaultIcon", program + ",0");
    set_class_value(prog_id + "\\shell\\open\\command", program + " \"%1\"");
    // The desktop's own registration of the type, in the user's data folder.
    static_cast<void>(CLindralApp::RegisterDesktopDocumentType(program_path()));
}

std::string resource_text(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

void remove_registration()
{
    // The desktop's registration of the type is the user's own, whatever the registry allows.
    static_cast<void>(ShellUnregisterDocumentType("lindral"));
    RegKey root;
    if (root.Open(HKEY_CLASSES_ROOT, "", RegAccess::All) != ERROR_SUCCESS)
        return;
    static_cast<void>(root.DeleteKey("CLSID\\" + StringFromCLSID(document_class)));
    static_cast<void>(root.DeleteKey(CLindralApp::document_prog_id));
    static_cast<void>(root.DeleteKey(".lxd"));
}

} // namespace

CLindralApp::CLindralApp(QApplication& qt) : qt(qt)
{
    the_app = this;
}

CLindralApp::~CLindralApp()
{
    FinishRunningMarker();
    ShellFinishRecentDocuments();
    if (doc_template)
        doc_template->set_frame_host(nullptr);
    main_frame.reset();
    doc_template.reset();
    ObjectCore::release();
    wait_cursor.reset();
    if (the_app == this)
        the_app = nullptr;
}

CLindralApp* CLindralApp::instance()
{
    return the_app;
}

bool CLindralApp::RegisterDesktopDocumentType(const std::string& program)
{
    std::string entry = resource_text(QStringLiteral(":/lindral/lindral.desktop.in"));
    const std::string placeholder = "@LINDRAL_DESKTOP_EXEC@";
    const std::size_t at = entry.find(placeholder);
    if (at == std::string::npos)
        return false;
    entry.replace(at, placeholder.size(), ShellExecArgument(program));
    return ShellRegisterDocumentType("lindral",
                                     resource_text(QStringLiteral(":/lindral/lindral.xml")), entry);
}

QWidget* CLindralApp::GetMainWindow() const
{
    return main_frame.get();
}

bool CLindralApp::InitInstance(const std::vector<std::string>& args, int show_command)
{
    show = show_command;
    JoinDesktopSession();
    ParseCommandLine(args);
    if (HandOverToRunningCopy())
        return false;
    const std::string reopened = CheckUncleanExitAndMarkRunning();
    SetRootFolderFromCommandLine();
    if (!StartComServer()) {
        FinishRunningMarker();
        return false;
    }
    started = true;
    StartFirstStartShortcut();
    LoadLanguageAndCheckEnvironment();
    CreateApplicationCore(reopened);
    InstallMessageFilter();
    LoadPlacement();
    load_recent_files();
    CreateDocTemplate();
    RegisterNavigatorCallback();
    CreateMainFrame();
    ShowSplashWindow();
    write_file_type_registration();
    // Every path from here may open a document, which the marker must precede on disk.
    FinishRunningMarker();
    if (command_line.run_embedded || command_line.run_automated) {
        StayHiddenForClient();
        initialized = true;
        return true;
    }
    ApplyMaximizedShowCommand();
    if (!OpenStartDocument())
        return false;
    RefreshDocumentServerRegistration();
    ShowMainWindow();
    if (mode == LXCommandLineInfo::run_mode)
        MarkFirstStartDone();
    EnterDocumentsFolder();
    ServeLaterStarts();
    initialized = true;
    return true;
}

void CLindralApp::JoinDesktopSession()
{
    // The desktop's names for the program: its entry and icon. The end of the session closes the
    // main frame as File/Exit does.
    QGuiApplication::setDesktopFileName(QStringLiteral("lindral"));
    QApplication::setWindowIcon(ProgramIcon());
    StandardIconStyle::Install();
    session_end = std::make_unique<SessionEnd>([this] { EndSession(); },
                                               [this] { return CallsOnTheStackUnwound(); });
}

void CLindralApp::EndSession()
{
    if (main_frame)
        main_frame->close();
    else
        QCoreApplication::quit();
}

bool CLindralApp::CallsOnTheStackUnwound() const
{
    return QThread::currentThread()->loopLevel() <= outermost_loop_level;
}

void CLindralApp::ParseCommandLine(const std::vector<std::string>& args)
{
    command_line.ParseCommandLine(args);
    mode = command_line.mode;
}

bool CLindralApp::HandOverToRunningCopy()
{
    second_start = std::make_unique<SecondStart>();
    handed_over = second_start->HandOverToRunningCopy(command_line);
    return handed_over;
}

std::string CLindralApp::CheckUncleanExitAndMarkRunning()
{
    // A run that did not end cleanly reopens nothing.
    const bool unclean = read_setting_int(true, "Settings", "LindralClosedCorrectly") == 0;
    if (unclean)
        command_line.file_name.clear();
    // The document that the start reopens, known before the marker's write goes on beside the
    // steps that follow.
    std::string reopened = unclean ? std::string() : ReopenCandidate();
    WriteRunningMarker(unclean);
    return reopened;
}

void CLindralApp::SetRootFolderFromCommandLine()
{
    SetRootFolder(command_line.root.empty() ? Folders::install_root() : command_line.root);
}

void CLindralApp::StartFirstStartShortcut()
{
    // Only the first start on a central installation puts the shortcut on the desktop.
    if (is_local_installation() || !IsFirstStart() ||
        read_setting_int(false, "Settings", "AutoShortcut") != 1)
        return;
    add_client_to_recent_documents();
    shortcut_timer = std::make_unique<QTimer>();
    QObject::connect(shortcut_timer.get(), &QTimer::timeout, [this] { AutoShortcutTimerProc(); });
    shortcut_timer->start(shortcut_timer_ms);
}

void CLindralApp::LoadLanguageAndCheckEnvironment()
{
    // What the check must tell the user (a browser control too old) is a message box, though the
    // main frame that shows the model's notices does not exist yet.
    const ScopedService<NoticeTarget> notices(notice_target(), [](const std::string& text) {
        message_box(text, Prompt::Icon::warning);
    });
    const ShellServices& services = shell_services().get();
    if (services.LoadLanguageModule)
        services.LoadLanguageModule();
    if (services.CheckInstalledEnvironment)
        services.CheckInstalledEnvironment();
}

void CLindralApp::CreateApplicationCore(const std::string& reopened)
{
    // The core reads its metamodel.
    static_cast<void>(ObjectCore::instance());
    // The reopened document's back end takes longer to come up than the windows take to be
    // built: its server starts now, and the document's connection waits for what is left.
    if (StartsWithDocument() && !reopened.empty() && reopened != "-" &&
        !is_backup_document(reopened))
        CLindralDoc::StartBackEndAhead(reopened);
    wait_cursor = std::make_unique<AppWaitCursor>();
}

void CLindralApp::InstallMessageFilter()
{
    message_filter = std::make_unique<TevoMessageFilter>();
    message_filter->Register();
    message_filter->EnableNotRespondingDialog(false);
    message_filter->SetMessagePendingDelay(1000);
}

void CLindralApp::CreateDocTemplate()
{
    doc_template = std::make_unique<CDocTemplate>(129, template_string,
                                                  []() -> CDocument* { return new CLindralDoc; });
}

void CLindralApp::RegisterNavigatorCallback()
{
    if (mode == LXCommandLineInfo::run_mode)
        RegisterSiteWalkNavigateFactory();
}

void CLindralApp::CreateMainFrame()
{
    main_frame = std::make_unique<CMainFrame>();
    doc_template->set_frame_host(main_frame.get());
}

void CLindralApp::ShowSplashWindow()
{
    CSplashWnd::EnableSplashScreen(command_line.show_splash);
    CSplashWnd::ShowSplashScreen(main_frame.get());
}

void CLindralApp::StayHiddenForClient()
{
    AfxOleSetUserCtrl(false);
    CSplashWnd::EnableSplashScreen(false);
    CSplashWnd::HideSplashScreen();
}

void CLindralApp::ApplyMaximizedShowCommand()
{
    // Normal and restoring commands become maximized; hidden and minimized ones stay.
    if (!maximized)
        return;
    for (int normal : {1, 3, 4, 5, 8, 9, 10})
        if (show == normal)
            show = 3;
}

bool CLindralApp::OpenStartDocument()
{
    if (command_line.shell_command != LXCommandLineInfo::FileNew &&
        command_line.shell_command != LXCommandLineInfo::FileNothing)
        return true;
    std::string candidate = ReopenCandidate();
    if (candidate == "-" || (candidate.empty() && !is_local_installation())) {
        candidate.clear();
        ObjectCore::instance().set_active_document(nullptr);
        command_line.shell_command = LXCommandLineInfo::FileNothing;
    }
    if (!candidate.empty()) {
        main_frame->show_with(show);
        static_cast<void>(OpenDocumentFile(candidate));
        // A server started for a document that did not connect to it serves no one.
        CoEndUnusedLocalServers();
    } else if (command_line.shell_command == LXCommandLineInfo::FileNew) {
        if (!doc_template->OpenDocumentFile(""))
            return false;
    }
    return true;
}

void CLindralApp::RefreshDocumentServerRegistration()
{
    // Only where the classes root may be written.
    RegKey classes;
    if (classes.Open(HKEY_CLASSES_ROOT, "CLSID", RegAccess::All) == ERROR_SUCCESS)
        write_document_registration();
}

void CLindralApp::ShowMainWindow()
{
    CSplashWnd::EnableSplashScreen(false);
    CSplashWnd::HideSplashScreen();
    main_frame->show_with(show);
}

void CLindralApp::ServeLaterStarts()
{
    if (second_start)
        second_start->Serve([this] { return GetMainWindow(); },
                            [this](const std::string& path) {
                                static_cast<void>(OpenDocumentFile(path));
                            });
}

void CLindralApp::EnterDocumentsFolder()
{
    lxPlace documents("", "lindraldoc");
    std::string folder = documents.get_path();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!folder.empty())
        static_cast<void>(::chdir(folder.c_str()));
}

std::string CLindralApp::ReopenCandidate() const
{
    std::string candidate;
    if (!command_line.HasConnectionSwitches() && !IsFirstStart())
        candidate = command_line.file_name.empty()
                        ? read_setting_string(true, "Settings", "LastDocName")
                        : command_line.file_name;
    // The placeholder name of a document never saved is no document (an earlier run may have
    // recorded it).
    if (candidate == OC_Document::placeholder_path)
        candidate = "-";
    return candidate;
}

bool CLindralApp::StartsWithDocument() const
{
    return mode == LXCommandLineInfo::run_mode && !command_line.run_embedded &&
           !command_line.run_automated &&
           (command_line.shell_command == LXCommandLineInfo::FileNew ||
            command_line.shell_command == LXCommandLineInfo::FileNothing);
}

bool CLindralApp::StartComServer()
{
    com_module_running = true;
    if (FAILED(CoInitialize())) {
        com_module_running = false;
        return false;
    }
    if (mode == LXCommandLineInfo::register_mode || mode == LXCommandLineInfo::unregister_mode) {
        if (mode == LXCommandLineInfo::unregister_mode) {
            remove_registration();
            unregister_servers();
        } else {
            write_document_registration();
            write_file_type_registration();
            register_servers(program_path());
        }
        com_module_running = false;
        CoUninitialize();
        return false;
    }
    // The document server's class object. Another copy of the program owning it already is no
    // reason to stop: this copy serves its own user.
    ComPtr<IClassFactory> factory(ClassFactory::of<DocumentDispatch>());
    DWORD cookie = 0;
    const HRESULT hr = CoRegisterClassObject(document_class, factory.get(), CLSCTX_LOCAL_SERVER,
                                             REGCLS_MULTIPLEUSE, &cookie);
    class_object_result = hr;
    if (hr == CO_E_OBJISREG)
        qWarning("lindral: the class object of %s is registered by another process (%08lx)",
                 document_prog_id, static_cast<unsigned long>(hr));
    else if (FAILED(hr))
        qWarning("lindral: the class object of %s cannot be registered (%08lx)", document_prog_id,
                 static_cast<unsigned long>(hr));
    else
        class_cookie = cookie;
    // The served objects keep the program running through the application's lock.
    application_lock().install([](bool lock) { lock ? AfxOleLockApp() : AfxOleUnlockApp(); });
    application_lock_count().install([] { return AfxOleGetObjectCount(); });
    register_object_map();
    return true;
}

void CLindralApp::StopComServer()
{
    if (!com_module_running)
        return;
    RevokeSiteWalkNavigateFactory();
    revoke_object_map();
    if (class_cookie)
        static_cast<void>(CoRevokeClassObject(DWORD(class_cookie)));
    class_cookie = 0;
    com_module_running = false;
    CoUninitialize();
}

void CLindralApp::WriteRunningMarker(bool unclean)
{
    const std::string file = get_settings_file_path(true);
    if (file.empty()) {
        // Kept in memory: nothing to wait for.
        if (unclean)
            write_setting_string(true, "Settings", "LastDocName", "-");
        write_setting_int(true, "Settings", "LindralClosedCorrectly", 0);
        return;
    }
    // The file is replaced whole and synced, which takes milliseconds on a busy disk; the steps
    // up to the first document touch other files, so the write goes on beside them. The
    // settings file's own lock orders it against any other writer.
    marker_write = std::thread([file, unclean] {
        if (unclean)
            static_cast<void>(
                IniFile::WritePrivateProfileString("Settings", "LastDocName", "-", file));
        static_cast<void>(
            IniFile::WritePrivateProfileString("Settings", "LindralClosedCorrectly", "0", file));
    });
}

void CLindralApp::FinishRunningMarker()
{
    if (marker_write.joinable())
        marker_write.join();
}

int CLindralApp::ExitInstance()
{
    // A later start finds no copy on its way out.
    second_start.reset();
    FinishRunningMarker();
    ShellFinishRecentDocuments();
    SavePlacement();
    save_recent_files();
    shortcut_timer.reset();
    // The documents still open close with the program, which keeps "LastDocName" as they leave
    // it.
    if (doc_template && !doc_template->documents().empty()) {
        ObjectCore::instance().begin_close();
        doc_template->CloseAllDocuments();
    }
    StopComServer();
    if (started) {
        const ShellServices& services = shell_services().get();
        if (services.FreeEnvironmentList)
            services.FreeEnvironmentList();
    }
    if (message_filter)
        message_filter->Revoke();
    write_setting_int(true, "Settings", "LindralClosedCorrectly", 1);
    return 0;
}

int CLindralApp::Run(const std::vector<std::string>& args, int show_command)
{
    all_objects_released().install([] { QCoreApplication::quit(); });
    int code = 0;
    if (InitInstance(args, show_command)) {
        outermost_loop_level = 1;
        code = qt.exec();
        outermost_loop_level = 0;
    }
    // A start handed over leaves the settings to the running copy.
    const int exit = handed_over ? 0 : ExitInstance();
    all_objects_released().install({});
    return code ? code : exit;
}

CLindralDoc* CLindralApp::OpenDocumentFile(const std::string& path)
{
    return OpenDocumentGuarded(path, false);
}

CLindralDoc* CLindralApp::OpenDocumentGuarded(const std::string& path, bool quiet)
{
    ObjectCore& core = ObjectCore::instance();
    if (!core.document_exists(path)) {
        message_box(format_path(string_ids::CannotOpenMissing, path), Prompt::Icon::information);
        core.set_active_document(nullptr);
        return nullptr;
    }
    if (is_backup_document(path)) {
        if (message_box(format_path(string_ids::BackupDocumentWarning, path),
                        Prompt::Icon::question, true) != IDYES) {
            core.set_active_document(nullptr);
            return nullptr;
        }
    }
    cWaitCursor wait;
    SetStatusPaneTextId(status_pane::message, string_ids::OpeningDocument);
    if (core.find_document_by_path(path) && !quiet)
        message_box(cResString(string_ids::DocumentAlreadyOpen).get_text(),
                    Prompt::Icon::information);
    OC_Document::set_pending_path(path);
    CDocument* doc = doc_template ? doc_template->OpenDocumentFile(path) : nullptr;
    OC_Document::set_pending_path(OC_Document::placeholder_path);
    return dynamic_cast<CLindralDoc*>(doc);
}

bool CLindralApp::IsFirstStart() const
{
    return read_setting_string(true, "Settings", "First Time").empty();
}

void CLindralApp::MarkFirstStartDone()
{
    write_setting_string(true, "Settings", "First Time", "0");
}

std::string CLindralApp::GetUserStartup() const
{
    return AppProfile(company_key, "Lindral").GetProfileString("Settings", "UserStartup");
}

void CLindralApp::LoadPlacement()
{
    AppProfile profile(company_key, "Lindral");
    maximized = profile.GetProfileInt("Options", "Maximized", 0);
    frame_rect = QRect();
    std::vector<unsigned char> data;
    if (profile.GetProfileBinary("Options", "FrameRect", data) && data.size() == 16) {
        std::int32_t edges[4];
        std::memcpy(edges, data.data(), 16);
        const QRect rect(QPoint(edges[0], edges[1]), QPoint(edges[2] - 1, edges[3] - 1));
        // Kept when enough of it shows on one of the screens there are now (a second monitor
        // counts); a placement outside every screen is dropped, and the main frame then comes
        // up centred on the primary screen.
        const QScreen* landing = nullptr;
        long landing_area = 0;
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QRect visible = rect.intersected(screen->geometry());
            const long area = long(visible.width()) * visible.height();
            if (visible.width() >= 10 && visible.height() >= 10 && area > landing_area) {
                landing = screen;
                landing_area = area;
            }
        }
        if (landing)
            frame_rect = fit_to_screen(rect, landing->availableGeometry());
    }
}

QRect CLindralApp::fit_to_screen(const QRect& rect, const QRect& available)
{
    // A placement saved on a larger screen, or at a smaller scale, would put the title bar, the
    // menus or the status bar out of reach: it shrinks to the screen and moves onto it whole.
    if (available.isEmpty())
        return rect;
    QRect fitted(rect.topLeft(), rect.size().boundedTo(available.size()));
    if (fitted.right() > available.right())
        fitted.moveRight(available.right());
    if (fitted.bottom() > available.bottom())
        fitted.moveBottom(available.bottom());
    if (fitted.left() < available.left())
        fitted.moveLeft(available.left());
    if (fitted.top() < available.top())
        fitted.moveTop(available.top());
    return fitted;
}

void CLindralApp::SavePlacement()
{
    AppProfile profile(company_key, "Lindral");
    if (main_frame)
        main_frame->store_placement();
    static_cast<void>(profile.WriteProfileInt("Options", "Maximized", maximized));
    if (maximized)
        frame_rect = QRect();
    std::int32_t edges[4] = {0, 0, 0, 0};
    if (!frame_rect.isNull()) {
        edges[0] = frame_rect.left();
        edges[1] = frame_rect.top();
        edges[2] = frame_rect.right() + 1;
        edges[3] = frame_rect.bottom() + 1;
    }
    std::vector<unsigned char> data(16);
    std::memcpy(data.data(), edges, 16);
    static_cast<void>(profile.WriteProfileBinary("Options", "FrameRect", data));
}

void CLindralApp::SetPlacement(const QRect& rect, bool maximized_now)
{
    frame_rect = rect;
    maximized = maximized_now ? 1 : 0;
}

void CLindralApp::OnIdle()
{
    if (ObjectCore::exists())
        ObjectCore::instance().on_idle();
}

void CLindralApp::AutoShortcutTimerProc()
{
    if (fix_desktop_shortcut() != 0 || ++shortcut_failures >= shortcut_tries)
        shortcut_timer.reset();
}

CLindralDoc* CLindralApp::GetActiveDocument() const
{
    return main_frame ? dynamic_cast<CLindralDoc*>(main_frame->GetActiveDocument()) : nullptr;
}

bool CLindralApp::OnCmdMsg(int id)
{
    switch (id) {
    case command_id::About:
        OnAppAbout();
        return true;
    case command_id::FileNew:
        OnFileNew();
        return true;
    case command_id::FileOpen:
        OnFileOpen();
        return true;
    case command_id::WindowNext:
        OnWindowNext();
        return true;
    case command_id::WindowPrevious:
        OnWindowPrevious();
        return true;
    case command_id::HelpContents:
        if (const auto& contents = shell_services().get().ShowHelpContents)
            contents();
        return true;
    case command_id::HelpIndex:
        if (const auto& index = shell_services().get().ShowHelpIndex)
            index();
        return true;
    case command_id::ContextHelp:
        if (main_frame)
            main_frame->enter_context_help();
        return true;
    default:
        if (id >= command_id::FileMruFile1 && id < command_id::FileMruFile1 + recent_file_count) {
            const std::size_t at = std::size_t(id - command_id::FileMruFile1);
            if (at < recent_files.size()) {
                const std::string path = recent_files[at];
                static_cast<void>(OpenDocumentFile(path));
            }
            return true;
        }
        return false;
    }
}

bool CLindralApp::OnUpdateCmd(int id, bool& enabled) const
{
    switch (id) {
    case command_id::WindowNext:
    case command_id::WindowPrevious:
        enabled = GetActiveDocument() != nullptr;
        return true;
    case command_id::About:
    case command_id::FileNew:
    case command_id::FileOpen:
    case command_id::HelpContents:
    case command_id::HelpIndex:
    case command_id::ContextHelp:
        enabled = true;
        return true;
    default:
        if (id >= command_id::FileMruFile1 && id < command_id::FileMruFile1 + recent_file_count) {
            enabled = std::size_t(id - command_id::FileMruFile1) < recent_files.size();
            return true;
        }
        return false;
    }
}

void CLindralApp::OnFileNew()
{
    if (doc_template)
        static_cast<void>(doc_template->OpenDocumentFile(""));
}

void CLindralApp::OnFileOpen()
{
    FileDialogRequest request;
    request.open = true;
    request.filter =
        doc_template ? doc_template->GetDocString(CDocTemplate::filterName) : std::string();
    lxPlace documents("", "lindraldoc");
    request.file_name = documents.get_path();
    std::string path;
    if (PromptFileName(request, GetMainWindow(), path))
        static_cast<void>(OpenDocumentFile(path));
}

namespace {

// Another open document comes forward: its frame becomes the active child, and with it the
// core's active document. Nothing is opened by path: a document signed on from the command line
// has no file, and an open backup must not be warned of again.
void switch_to_document(const CDocTemplate& doc_template, CDocument* doc)
{
    if (DocFrameHost* host = doc_template.get_frame_host())
        host->activate_frame(doc);
}

} // namespace

void CLindralApp::OnWindowNext()
{
    CLindralDoc* active = GetActiveDocument();
    if (!active || !doc_template)
        return;
    const std::vector<CDocument*>& docs = doc_template->documents();
    CDocument* next = nullptr;
    for (std::size_t i = 0; i < docs.size(); ++i)
        if (docs[i] == active) {
            next = i + 1 < docs.size() ? docs[i + 1] : docs.front();
            break;
        }
    if (next)
        switch_to_document(*doc_template, next);
}

void CLindralApp::OnWindowPrevious()
{
    CLindralDoc* active = GetActiveDocument();
    if (!active || !doc_template)
        return;
    CDocument* previous = nullptr;
    for (CDocument* doc : doc_template->documents()) {
        if (doc == active && previous)
            break;
        previous = doc;
    }
    if (previous)
        switch_to_document(*doc_template, previous);
}

void CLindralApp::OnAppAbout()
{
    AboutDlg about(GetMainWindow());
    about.exec();
}

void CLindralApp::WinHelp(unsigned data, unsigned command)
{
    static_cast<void>(command);
    if (const auto& help = shell_services().get().ShowHelpForCommand)
        help(static_cast<int>(data - 0x10000));
}

void CLindralApp::AddToRecentFileList(const std::string& path)
{
    // Only a document that has been written can be opened again: a new one's name enters the
    // list once the document is saved.
    if (path.empty() || !FileExists(path))
        return;
    std::erase(recent_files, path);
    recent_files.insert(recent_files.begin(), path);
    // The desktop's own list of recent files has it too, as the shell's had; the list is written
    // and synced beside the work that follows (the end of the run waits for it).
    ShellAddToRecentDocumentsSoon(path);
    if (recent_files.size() > std::size_t(recent_file_count))
        recent_files.resize(recent_file_count);
    if (main_frame)
        main_frame->update_recent_files();
}

void CLindralApp::load_recent_files()
{
    AppProfile profile(company_key, "Lindral");
    recent_files.clear();
    for (int i = 1; i <= recent_file_count; ++i) {
        const std::string path =
            profile.GetProfileString("Recent File List", "File" + std::to_string(i));
        if (!path.empty())
            recent_files.push_back(path);
    }
}

void CLindralApp::save_recent_files() const
{
    if (!started)
        return;
    AppProfile profile(company_key, "Lindral");
    static_cast<void>(profile.DeleteProfileSection("Recent File List"));
    for (std::size_t i = 0; i < recent_files.size(); ++i)
        static_cast<void>(profile.WriteProfileString(
            "Recent File List", "File" + std::to_string(i + 1), recent_files[i]));
}
