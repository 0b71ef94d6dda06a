#pragma once

#include <app/LXCommandLineInfo.h>

#include <shell/CommandIds.h>

#include <model/bus/sPublisher.h>

#include <QRect>

#include <memory>
#include <string>
#include <thread>
#include <vector>

class AppWaitCursor;
class CDocTemplate;
class CDocument;
class CLindralDoc;
class CMainFrame;
class QApplication;
class QTimer;
class QWidget;
class SecondStart;
class TevoMessageFilter;

// The one application object: start-up (InitInstance) decides, in a fixed order, whether this
// run registers or unregisters the program's automation classes and ends, or runs as the
// workplace, and then opens the last or named workplace document or a new one; ExitInstance
// saves the window placement, stops the automation classes and records a clean exit. It owns
// the document template, the main frame and the recent-file list, handles the commands of the
// application (File New and Open, Window Next and Previous, the Help menu, About) and is the
// one way documents are opened by path (OpenDocumentFile). UI thread only.
class SessionEnd;

class CLindralApp : public sPublisher
{
public:
    static constexpr const char* company_key = "Tevo";
    static constexpr const char* template_string =
        "\nLXDoc\nLXDoc\nLindral Documents (*.lxd)\n.lxd\nLindral.Document\nLindral Document";
    static constexpr const char* document_prog_id = "Lindral.Document";
    static constexpr int recent_file_count = 4;
    static constexpr int shortcut_timer_ms = 4000;
    static constexpr int shortcut_tries = 4;

    // `qt` (not owned) outlives the application object.
    explicit CLindralApp(QApplication& qt);
    // Releases the application core.
    ~CLindralApp() override;
    CLindralApp(const CLindralApp&) = delete;
    CLindralApp& operator=(const CLindralApp&) = delete;

    // The application object; null when none exists.
    static CLindralApp* instance();
    // Registers the workplace document type with this user's desktop (the MIME type of ".lxd"
    // and the desktop entry that starts `program` on such a file), as the shell's file types
    // are registered; true when the user's data folder holds both.
    static bool RegisterDesktopDocumentType(const std::string& program);

    // The arguments after the program name; `show_command` as the system asks the main window
    // to be shown (1 normal, 3 maximized, 7 minimized not active, ...). False ends the program.
    bool InitInstance(const std::vector<std::string>& args, int show_command = 1);
    // Returns the exit code.
    int ExitInstance();
    // InitInstance, the event loop while it succeeded, ExitInstance.
    int Run(const std::vector<std::string>& args, int show_command = 1);

    // The guarded open, not quiet: the document, or null.
    CLindralDoc* OpenDocumentFile(const std::string& path);
    CLindralDoc* OpenDocumentGuarded(const std::string& path, bool quiet);

    bool IsFirstStart() const;
    void MarkFirstStartDone();
    std::string GetUserStartup() const;
    void LoadPlacement();
    void SavePlacement();
    // The placement made to fit the screen it lands on: no larger than the screen's available
    // area and moved wholly onto it.
    static QRect fit_to_screen(const QRect& rect, const QRect& available);
    void OnIdle();

    // Commands: true when handled here.
    bool OnCmdMsg(int id);
    // Whether the command is enabled; false for a command not handled here.
    bool OnUpdateCmd(int id, bool& enabled) const;
    void OnFileNew();
    void OnFileOpen();
    void OnWindowNext();
    void OnWindowPrevious();
    void OnAppAbout();
    void WinHelp(unsigned data, unsigned command);

    // The recent files, newest first (at most four).
    const std::vector<std::string>& GetRecentFiles() const { return recent_files; }
    void AddToRecentFileList(const std::string& path);

    const LXCommandLineInfo& GetCommandLineInfo() const { return command_line; }
    LXCommandLineInfo& GetCommandLineInfo() { return command_line; }
    bool IsCommandLineSignOnUsed() const { return command_line_sign_on_used != 0; }
    void SetCommandLineSignOnUsed() { command_line_sign_on_used = 1; }
    CDocTemplate* GetDocTemplate() const { return doc_template.get(); }
    CMainFrame* GetMainFrame() const { return main_frame.get(); }
    QWidget* GetMainWindow() const;
    const QRect& GetFrameRect() const { return frame_rect; }
    void SetPlacement(const QRect& rect, bool maximized_now);
    // The show command InitInstance used for the main window.
    int GetShowCommand() const { return show; }
    // The result of registering the document class object on the bus.
    long GetClassObjectResult() const { return class_object_result; }
    // One tick of the first-start shortcut timer (every 4000 ms): the timer stops once the
    // shortcut is fixed or after the fourth failed try.
    void AutoShortcutTimerProc();
    bool IsShortcutTimerRunning() const { return shortcut_timer != nullptr; }
    // How many shortcut timer ticks failed so far.
    int GetShortcutFailures() const { return shortcut_failures; }
    // True once InitInstance has run to its end.
    bool IsInitialized() const { return initialized; }
    // The document of the active child frame; null when none.
    CLindralDoc* GetActiveDocument() const;

private:
    // The document that the start-up reopens: the named or last one, "-" or empty for none.
    std::string ReopenCandidate() const;
    // Whether this run goes on to open a document at the end of its start-up.
    bool StartsWithDocument() const;
    // The steps of InitInstance, in the order it takes them.
    // The desktop entry, icon and icon style; the session's end closes the main frame.
    void JoinDesktopSession();
    // The session's end, once the calls on the stack have unwound: the main frame closes as
    // File/Exit closes it (without one, the event loop ends).
    void EndSession();
    // No call is left on the stack above the program's outermost loop: the event loop of Run, or
    // none before it (start-up, or a caller that drives the application object itself).
    bool CallsOnTheStackUnwound() const;
    // The command line, and the mode it asks for.
    void ParseCommandLine(const std::vector<std::string>& args);
    // A running copy of the user's took this start's document: the start ends (see SecondStart).
    bool HandOverToRunningCopy();
    // After a run that did not end cleanly the command line's document is dropped; the marker
    // of a run in progress is written. Returns the document the start will reopen ("-" or empty
    // for none).
    std::string CheckUncleanExitAndMarkRunning();
    // The "dir:" switch's folder, else the installation's root.
    void SetRootFolderFromCommandLine();
    // On the first start of a central installation: the desktop shortcut and its retry timer.
    void StartFirstStartShortcut();
    void LoadLanguageAndCheckEnvironment();
    // The application core; the back end of the document to reopen starts ahead; the wait
    // cursor.
    void CreateApplicationCore(const std::string& reopened);
    // The back end's message filter.
    void InstallMessageFilter();
    void CreateDocTemplate();
    // The navigator's callback class, in run mode only.
    void RegisterNavigatorCallback();
    void CreateMainFrame();
    void ShowSplashWindow();
    // Started for a client: no user control, no splash, no main window.
    void StayHiddenForClient();
    // A normal or restoring show command becomes maximized when the main window was.
    void ApplyMaximizedShowCommand();
    // For the shell commands New and Nothing: the named or last document, a new one, or none.
    // False when a new document could not be made.
    bool OpenStartDocument();
    // The document server's keys, where the classes root may be written.
    void RefreshDocumentServerRegistration();
    // The splash goes, the main window shows with the show command.
    void ShowMainWindow();
    // The "lindraldoc" place's folder becomes the current directory.
    void EnterDocumentsFolder();
    // Later starts hand their documents to this copy from now on.
    void ServeLaterStarts();
    bool StartComServer();
    void StopComServer();
    // The unclean-exit marker in the per-user settings ("LindralClosedCorrectly" 0, and
    // "LastDocName" "-" after a run that did not end cleanly), written on a thread of its own;
    // FinishRunningMarker waits until it is on disk.
    void WriteRunningMarker(bool unclean);
    void FinishRunningMarker();
    void load_recent_files();
    void save_recent_files() const;

    QApplication& qt;
    bool com_module_running = false;
    QRect frame_rect; // the normal position of the main window; null: the system places it
    int maximized = 0;
    int mode = LXCommandLineInfo::run_mode;
    LXCommandLineInfo command_line;
    int command_line_sign_on_used = 0;
    int show = 1;
    std::unique_ptr<CDocTemplate> doc_template;
    std::unique_ptr<CMainFrame> main_frame;
    std::unique_ptr<TevoMessageFilter> message_filter;
    std::unique_ptr<AppWaitCursor> wait_cursor;
    std::unique_ptr<QTimer> shortcut_timer;
    std::unique_ptr<SessionEnd> session_end; // SIGTERM and the session manager: File/Exit
    int outermost_loop_level = 0;            // 1 while Run's event loop runs
    std::unique_ptr<SecondStart> second_start; // this copy's name for later starts
    bool handed_over = false; // a running copy took this start's document
    int shortcut_failures = 0;
    std::vector<std::string> recent_files;
    unsigned long class_cookie = 0;
    long class_object_result = 0;
    std::thread marker_write;
    bool started = false;     // InitInstance ran past the registration modes
    bool initialized = false; // InitInstance ran to its end
};
