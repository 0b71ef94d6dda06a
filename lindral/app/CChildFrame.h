#pragma once

#include <shell/PaneHost.h>

#include <model/bus/sPublisher.h>
#include <platform/Service.h>

#include <QMdiSubWindow>

#include <functional>

class CLindralDoc;
class CLindralSplitter;
class CLindralView;
class HistoryView;
class InformationView;
class LindralListView;
class NavigationView;
class OC_Document;
class QMenu;
class ProcessView;
class lxTreeCtrl;
class cTreeNode;

// The MDI child frame of one workplace document. Its client is a splitter of three columns (the
// work bar, the navigation pane, and a splitter of two rows with the information and list panes),
// whose sizes, visibility and tab-strip positions live in the document's gct settings. Each frame
// makes its own four panes. Tab and Shift+Tab move the focus through the visible panes.
class CChildFrame : public QMdiSubWindow, public PaneHost, public sPublisher
{
    Q_OBJECT

public:
    // What a command's update rule decides: enabling, and the check (or radio) mark.
    struct CommandState
    {
        bool enabled = true;
        bool checkable = false;
        bool checked = false;
    };

    // Makes pane 0 of each new frame; until one is installed pane 0 is an empty widget.
    using WorkBarMaker = std::function<QWidget*(CChildFrame& frame)>;
    static void SetWorkBarMaker(WorkBarMaker maker);

    // `doc` (not owned) outlives the frame: the template deletes the frame first.
    explicit CChildFrame(CLindralDoc* doc, QWidget* parent = nullptr);
    ~CChildFrame() override;
    CLindralDoc* GetDocument() const { return document; }

    // The four panes in the order of the frame's pane toggles and of Tab.
    static constexpr Pane all_panes[] = {Pane::work_bar, Pane::navigation, Pane::information,
                                         Pane::list};
    void ShowPane(Pane pane);
    void HidePane(Pane pane);
    bool IsPaneVisible(Pane pane) const;
    // The splitter that holds the pane and the pane's cell in it.
    CLindralSplitter* GetPaneSplitter(Pane pane, int* index) const;
    // This frame's own pane widgets.
    QWidget* GetPane(Pane pane) const;
    NavigationView* GetNavigationView() const { return navigation; }
    InformationView* GetInformationView() const { return information; }
    LindralListView* GetListView() const { return list; }
    // The document's view, made with the frame.
    CLindralView* GetView() const { return view; }
    CLindralSplitter* GetOuterSplitter() const { return outer; }
    CLindralSplitter* GetInnerSplitter() const { return inner; }

    // Pane visibility and tab strips from the gct settings, then the bars and the tree menus.
    void RestorePaneLayout();
    // Pane visibility and tab strips into the gct settings.
    void SavePaneLayout();
    // The laid-out panes' current sizes into the gct settings; hidden panes keep theirs.
    void SavePaneSizes();
    // The main frame's bars as the document's "toolbars" settings ask.
    void ApplyToolbarSettings();
    // Puts the submenus of the document's release in place of the tree and process submenus
    // of the main window's menus, found by the command id of their first item.
    void UpdateTreeMenus();
    void SetPrintPreviewMode(bool on) { print_preview = on ? 1 : 0; }
    // The process view's print preview, with the frame in print-preview mode around it; nothing
    // without a process view.
    void PrintPreview();
    // Shows the preview of the view's printout over the parent; by default Qt's print preview
    // dialog, which prints through the view.
    using PrintPreviewShower = std::function<void(ProcessView& view, QWidget* parent)>;
    static Service<PrintPreviewShower>& print_preview_shower();
    bool IsPrintPreviewMode() const { return print_preview != 0; }
    // Refreshes the menu-browser ("MB") and process-browser ("PB") flags from the start-up
    // options.
    void ReadStartupOptions();
    bool UsesMenuBrowser() const { return menu_browser; }
    bool UsesProcessBrowser() const { return process_browser; }
    // The pane that holds the focus, or was last given it; the list when none is known.
    Pane GetActivePane() const { return active_pane; }

    // PaneHost
    void TogglePane(Pane pane) override;
    // The document's Find dialog, looking in the node (the tree's selection when null).
    void ShowSearchDialog(cTreeNode* node) override;
    QWidget* GetPaneWidget(Pane pane) const override { return GetPane(pane); }

    // Runs command `id` when it is one of the frame's; false for the others. A command whose
    // pane, view or operation does not exist does nothing.
    bool OnCmdMsg(int id);
    // Applies the frame's update rule of command `id` to `state`; false when the frame leaves
    // the command as the rest of the routing sets it.
    bool OnUpdateCmd(int id, CommandState& state);

    // The first showing of the made document: a document that names its client's server is
    // connected now, as the panes' first back-end call would connect it.
    void OnInitialUpdate();
    // When the frame may close: the document is asked whether to save, then closed.
    void closeEvent(QCloseEvent* event) override;
    // Set while the template destroys the frame, so that closing asks nothing.
    void set_destroying() { destroying = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OC_Document* record() const;
    void restore_pane_sizes();
    void cycle_panes(bool backwards);
    void activated();
    ProcessView* process_view() const;
    bool has_diagram() const;
    // The active tree's control and selected node; null when there is none.
    lxTreeCtrl* tree_control() const;
    cTreeNode* selected_node() const;
    bool tree_visible() const;
    void filter_state(const char* type, CommandState& state);
    void set_filter(const char* type);
    void publish_refresh(const sType& type);
    void toggle_main_processes();

    // One row per command of the frame: its id, its action and its update rule.
    struct CommandRow;
    // The steps that the commands' actions and rules share.
    void open_property(int view_command);
    void update_filter(int id, const char* type, CommandState& state);
    // The start-up options read again, then the menu browser's flag or the process browser's.
    bool browser_on(bool menu);
    void run_process(void (ProcessView::*operation)(), bool wait);
    void run_tree(void (lxTreeCtrl::*operation)());
    // An expand or collapse of the whole tree, not only the selection.
    void publish_tree_event(const sType& type);
    void run_program_dialog();
    bool main_processes_only() const;
    bool can_expand_selection() const;
    bool can_show_item_properties() const;
    bool can_show_item_roles() const;
    HistoryView* history_view() const;
    // False without the view.
    bool history_can(bool (HistoryView::*ask)() const) const;
    bool process_can(bool (ProcessView::*ask)() const) const;
    // Checked while the part of the diagram shows; off without the process browser or the view.
    bool check_shown(bool (ProcessView::*shown)() const, CommandState& state);

    bool menu_browser = false;
    bool process_browser = false;
    CLindralSplitter* outer = nullptr; // Qt child: the frame's client
    CLindralSplitter* inner = nullptr; // Qt child of outer, its column 2
    int print_preview = 0;
    CLindralDoc* document = nullptr; // not owned
    CLindralView* view = nullptr;    // Qt child
    QWidget* panes[4] = {};          // Qt children of the splitters
    NavigationView* navigation = nullptr;
    InformationView* information = nullptr;
    LindralListView* list = nullptr;
    Pane active_pane = Pane::list;
    // The application's focus changes, followed while this frame is whole: the sub-window's own
    // destructor moves the focus after this class's part is gone.
    QMetaObject::Connection focus_follower;
    bool destroying = false;
    bool updated = false; // OnInitialUpdate ran
};
