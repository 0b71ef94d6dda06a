#pragma once

#include <app/CDocTemplate.h>

#include <shell/CFont.h>
#include <shell/CommandIds.h>
#include <shell/help/HelpSystem.h>

#include <document/FrameLink.h>
#include <model/bus/sPublisher.h>
#include <platform/Service.h>

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

class CChildFrame;
class CDocument;
class CLindralStatusBar;
class DialogHost;
class FrameDialogHost;
class ModalDialogController;
class PaneHost;
class QAction;
class QComboBox;
class QToolBar;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

// The main window: the MDI area with one child frame per workplace document, the status bar,
// and the File, Window and Help menus, whose commands keep their ids and go to the active
// document, its child frame, this frame and then the application. Captioned with the
// application core's title. While it lives it is the core's frame link and the template's frame
// host. Its three toolbars (standard, worklist, run program) share their actions with the menus,
// so a command has one action whose image the menu shows too. It publishes the run-program box's
// open and create-shortcut events.
class CMainFrame : public QMainWindow, public FrameLink, public DocFrameHost, public sPublisher
{
    Q_OBJECT

public:
    // The pixel height of the font of the worklist button, the session label and the box.
    static constexpr int frame_font_height = 12;
    // The worklist button's bitmap resource.
    static constexpr int WorklistBitmap = 1047;
    // The administrator-message poll's period.
    static constexpr int message_poll_ms = 15000;
    // What each tick of the administrator-message poll runs: the administrator's message.
    static Service<std::function<void()>>& administrator_message_check();

    CMainFrame();
    ~CMainFrame() override;

    // Shows the window as the show command says (0 hidden, 2, 6, 7 minimized, 3 maximized,
    // others normal), at the application's remembered position.
    void show_with(int show_command);
    // Keeps the application's placement values current.
    void store_placement();
    void update_recent_files();
    // Runs a command by id through the routing; false when nobody handles it.
    bool route_command(int id);
    // Whether a command is enabled now (false for one nobody handles).
    bool command_enabled(int id);
    // Brings the enabling and check mark of the action of the command id in its data up to date.
    void update_action(QAction* action);
    // The menu action of a command; null for none.
    QAction* action_of(int id) const;

    // 0 standard, 1 worklist, 3 run program; null for any other number.
    QToolBar* GetToolBar(int bar) const;
    bool IsBarVisible(int bar) const;
    // Records the visibility in the active document's "toolbars" settings and shows or hides
    // the bar (bar 2 is the status bar); the worklist bar stays hidden whatever is recorded.
    void SetBarVisible(int bar, bool visible, int delay);
    // The run-program box holds the active document's run-program list, the first selected.
    void FillRunProgramBox();
    QComboBox* GetRunProgramBox() const { return run_program_box; }
    void RunProgram();
    void CreateShortcut();
    // The bar menu for a right click at the global point; null where none is shown.
    std::unique_ptr<QMenu> bar_menu_at(const QPoint& global);
    // Whether the administrator-message poll runs.
    bool message_poll_running() const;
    // The frames as the workplace's dialogs see them.
    DialogHost& dialog_host();
    // Runs the options sheet over this frame; IDOK or IDCANCEL.
    int ShowOptions();

    // What's This?: the next click shows the help of what it hits (a menu command's topic, else
    // the region under the click); Escape leaves the mode.
    void enter_context_help();
    bool in_context_help() const { return context_help; }
    // Where the main window's parts are on the screen now, for the help at the cursor.
    HelpScreenRegions help_regions() const;

    QMdiArea* GetMdiArea() const { return mdi_area; }
    CLindralStatusBar* GetStatusBar() const { return status_bar; }
    CDocument* GetActiveDocument() const;
    CChildFrame* frame_of(CDocument* doc) const;
    // The child frame of the active document; null when none is open.
    CChildFrame* active_child() const;

    // FrameLink
    CLindralDoc* get_active_child_document() override;
    void apply_toolbar_settings() override;
    void save_pane_layout(CLindralDoc* doc) override;
    void save_pane_sizes(CLindralDoc* doc) override;

    // DocFrameHost
    bool create_frame(CDocument* doc) override;
    void activate_frame(CDocument* doc) override;
    void destroy_frame(CDocument* doc) override;
    void title_changed(CDocument* doc) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QMenu* createPopupMenu() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // With LINDRAL_STARTUP_PROBE naming a file, the first paint after the start-up is noted there
    // (the monotonic clock in nanoseconds), and the program then ends as the user would end it:
    // the start-up benchmark's measure. With LINDRAL_STARTUP_COUNTS set as well, the widgets and
    // actions that exist then are told on the error output.
    void showEvent(QShowEvent* event) override;

private:
    QAction* add_command(QMenu* menu, int id, const QString& text, const QKeySequence& keys = {});
    void update_commands();
    // Keeps the menus' items current when they open and gives F1 over an item its help.
    void watch_menus(const QList<QAction*>& items);
    bool context_help_event(QObject* watched, QEvent* event);
    // F1: the highlighted menu item's command, else the region under the cursor.
    void frame_help();
    void leave_context_help();
    void update_title();
    void child_activated(QMdiSubWindow* window);
    // The steps of construction.
    void make_status_bar();
    // The menu bar, and the commands without a menu item.
    void make_menus();
    void start_idle_work();
    // The frame's dialogs and the services through which the model reaches the frame.
    void install_frame_services();
    void start_administrator_message_poll();
    void make_toolbars();
    void make_standard_toolbar();
    void make_worklist_toolbar();
    void make_run_program_toolbar();
    bool active_has_erp();
    bool bar_command(int id);
    std::string run_program_text() const;

    QMdiArea* mdi_area = nullptr;              // owned (Qt child)
    CLindralStatusBar* status_bar = nullptr;   // owned (Qt child)
    QMenu* file_menu = nullptr;                // owned (Qt child)
    QAction* recent_separator = nullptr;       // owned by the menu
    std::map<int, QAction*> actions;           // owned by their menus
    std::map<CDocument*, CChildFrame*> frames; // owned (Qt children of the MDI area)
    FrameLink* previous_frame_link = nullptr;
    std::function<PaneHost*()> previous_pane_finder;
    std::function<void(const std::string&)> previous_notice_target;
    QTimer* idle_timer = nullptr; // owned (Qt child)
    bool shown_once = false;
    bool placed = false;                      // show_with has placed the window once
    QToolBar* standard_toolbar = nullptr;     // owned (Qt child)
    QToolBar* worklist_toolbar = nullptr;     // owned (Qt child)
    QToolBar* run_program_toolbar = nullptr;  // owned (Qt child)
    QComboBox* run_program_box = nullptr;     // owned (Qt child)
    QTimer* message_timer = nullptr;          // owned (Qt child); null when no poll runs
    std::unique_ptr<FrameDialogHost> dialogs; // outlives the controller that shows through it
    std::unique_ptr<ModalDialogController> dialog_controller;
    bool message_check_running = false;
    bool context_help = false;
    std::function<HelpScreenRegions()> previous_help_regions;
    CFont frame_font;
};
