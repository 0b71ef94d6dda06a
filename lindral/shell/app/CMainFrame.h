#pragma once

#include <shell/app/CDocTemplate.h>

#include <model/document/FrameLink.h>

#include <QMainWindow>

#include <functional>
#include <map>
#include <set>
#include <string>

class CChildFrame;
class CDocument;
class CLindralStatusBar;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

// The main window: the MDI area with one child frame per workplace document, the status bar,
// and the File, Window and Help menus, whose commands keep their ids and go to the active
// document, its child frame, this frame and then the application. Captioned with the
// application core's title. While it lives it is the core's frame link and the template's frame
// host.
class CMainFrame : public QMainWindow, public FrameLink, public DocFrameHost
{
    Q_OBJECT

public:
    enum : int { ID_FILE_CLOSE = 57602, ID_FILE_SAVE = 57603, ID_FILE_SAVE_AS = 57604 };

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

    QMdiArea* GetMdiArea() const { return mdi_area; }
    CLindralStatusBar* GetStatusBar() const { return status_bar; }
    CDocument* GetActiveDocument() const;
    CChildFrame* frame_of(CDocument* doc) const;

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
    // With LINDRAL_STARTUP_PROBE naming a file, the first showing is noted there (the monotonic
    // clock in nanoseconds) once it has been painted, and the program then ends as the user
    // would end it: the start-up benchmark's measure.
    void showEvent(QShowEvent* event) override;

private:
    QAction* add_command(QMenu* menu, int id, const QString& text, const QKeySequence& keys = {});
    void update_commands();
    void update_title();
    void child_activated(QMdiSubWindow* window);
    void place_child(CChildFrame* frame);

    QMdiArea* mdi_area = nullptr;              // owned (Qt child)
    CLindralStatusBar* status_bar = nullptr;   // owned (Qt child)
    QMenu* file_menu = nullptr;                // owned (Qt child)
    QAction* recent_separator = nullptr;       // owned by the menu
    std::map<int, QAction*> actions;           // owned by their menus
    std::map<CDocument*, CChildFrame*> frames; // owned (Qt children of the MDI area)
    std::set<CChildFrame*> unplaced;           // shown before the main window was
    FrameLink* previous_frame_link = nullptr;
    std::function<void(const std::string&)> previous_notice_target;
    QTimer* idle_timer = nullptr; // owned (Qt child)
    bool shown_once = false;
};
