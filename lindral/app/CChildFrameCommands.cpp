// The child frame's commands: most toggle a pane, forward to the pane or view that owns the
// function, or publish an event that the controllers and panes act on.
#include <app/CChildFrame.h>

#include <app/CLindralDoc.h>
#include <app/CMainFrame.h>

#include <dialogs/RunProgram.h>

#include <model/core/Attributes.h>
#include <shell/CommandIds.h>

#include <diagrams/ProcessView.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <model/bus/Vocabulary.h>
#include <model/core/lxEvent.h>
#include <model/nodes/lxFilter.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxTree.h>
#include <model/places/Installation.h>
#include <model/status/cWaitCursor.h>
#include <panes/HistoryView.h>
#include <panes/InformationView.h>
#include <panes/LindralListView.h>
#include <panes/NavigationView.h>
#include <panes/lxTreeCtrl.h>

#include <kesto/sElement.h>

#include <initializer_list>
#include <optional>
#include <string>

namespace {

using namespace command_id;

// The process view's commands that open one of the diagram's properties, by property type.
struct PropertyCommand
{
    int id;
    // OnCmdMsg hands this id to the process view through open_property, so ProcessUrl reaches the
    // view as ObjectUrl.
    int view_command;
    const char* type;
};
constexpr PropertyCommand property_commands[] = {
    {ProcessHelp, ObjectHelp, "lx_text"},
    {ProcessUrl, ObjectUrl, "lx_url"},
    {ProcessSupportApp, ObjectSupportApp, "lx_support_app"},
};

const PropertyCommand* property_command(int id)
{
    for (const PropertyCommand& command : property_commands)
        if (command.id == id)
            return &command;
    return nullptr;
}

// A null element is of no type and gives false. Callers that negate the answer, such as
// can_expand_selection, have to test for null first, or a missing object would pass.
bool is_any_of(const sElement* element, std::initializer_list<sType> types)
{
    if (!element)
        return false;
    for (const sType& type : types)
        if (element->is_of_type(type))
            return true;
    return false;
}

// The filter command's node type and the second type it switches with it.
struct FilterCommand
{
    int id;
    const char* type;
    // Null when one type is enough. Otherwise OnCmdMsg publishes a second event after the first:
    // FilterUrl sends url and then process_url. The update rules never read it.
    const char* also;
};
constexpr FilterCommand filter_commands[] = {
    {FilterHelp, "help", nullptr},
    {FilterManual, "manual", nullptr},
    {FilterApplication, "application", "app_by_support_app"},
    {FilterFileBased, "file_based", nullptr},
    {FilterSupportApp, "support_app", nullptr},
    {FilterUrl, "url", "process_url"},
    {FilterRepeating, "rep_session_codes", nullptr},
};

const FilterCommand* filter_command(int id)
{
    for (const FilterCommand& command : filter_commands)
        if (command.id == id)
            return &command;
    return nullptr;
}

} // namespace

ProcessView* CChildFrame::process_view() const
{
    return information ? information->GetProcessView() : nullptr;
}

// A true answer also means that process_view() is not null, which OnUpdateCmd relies on when it
// dereferences the view straight after this test.
bool CChildFrame::has_diagram() const
{
    ProcessView* view = process_view();
    return view && view->HasDiagram();
}

cTreeNode* CChildFrame::selected_node() const
{
    lxTree* tree = ObjectCore::exists() ? ObjectCore::instance().get_active_tree() : nullptr;
    return tree ? tree->get_selected_node() : nullptr;
}

// Also null when the active tree's control is not an lxTreeCtrl, since the dynamic_cast fails
// then; run_tree and tree_visible treat that like having no tree.
lxTreeCtrl* CChildFrame::tree_control() const
{
    lxTree* tree = ObjectCore::exists() ? ObjectCore::instance().get_active_tree() : nullptr;
    return tree ? dynamic_cast<lxTreeCtrl*>(tree->get_tree_ctrl()) : nullptr;
}

bool CChildFrame::tree_visible() const
{
    lxTreeCtrl* control = tree_control();
    return control && control->isVisible();
}

// The check mark is the reverse of the filter flag: a type whose filter is on is shown unchecked,
// one whose filter is off is shown checked.
void CChildFrame::filter_state(const char* type, CommandState& state)
{
    state.checkable = true;
    OC_Document* doc = record();
    lxFilter* filter = doc ? doc->get_filter() : nullptr;
    state.enabled = navigation && navigation->isVisible() && filter;
    // state.enabled is tested first because it is true only with a filter present; without that
    // test a null filter could be dereferenced. A disabled command ends up unchecked.
    state.checked = state.enabled && !filter->is_type_on(sKey(type));
}

// Changes no filter itself. The event names the type and carries no on or off value, so the new
// state is left to whoever handles it.
void CChildFrame::set_filter(const char* type)
{
    lxEvent event(types::set_filter_event);
    set_attribute(&event, keys::filtered, sValue(type));
    publish(event);
}

void CChildFrame::ShowSearchDialog(cTreeNode* node)
{
    if (document)
        document->ShowSearchDialog(node);
}

void CChildFrame::publish_refresh(const sType& type)
{
    cWaitCursor wait;
    lxEvent event(type);
    publish(event);
}

// Flips the main-processes flag in the record's process settings, then refreshes. Without a record
// or that settings element nothing is changed and nothing is published.
void CChildFrame::toggle_main_processes()
{
    OC_Document* doc = record();
    sElement* process = doc ? doc->get_settings(types::gct, {types::pmx, types::process}) : nullptr;
    if (!process)
        return;
    const std::string main = text_of(process, keys::main);
    // Empty text and "0" both count as off, so either becomes "1", while "1" or other text becomes
    // "0". The value is stored before the refresh goes out, so that handlers can read the new one.
    set_attribute(process, keys::main, sValue(!main.empty() && main != "0" ? "0" : "1"));
    publish_refresh(types::refresh_pxb_event);
}

// The static is built on the first call and shared by every child frame, so a change made through
// the returned reference affects them all.
Service<CChildFrame::PrintPreviewShower>& CChildFrame::print_preview_shower()
{
    // The view's own preview; the frame marks itself previewing around it.
    static Service<PrintPreviewShower> shower(
        [](ProcessView& view, QWidget*) { view.PrintPreview(); });
    return shower;
}

// The view and the shower are both checked before the preview mode goes on, so an early return
// never leaves the frame in that mode.
void CChildFrame::PrintPreview()
{
    ProcessView* process = process_view();
    if (!process || !print_preview_shower().get())
        return;
    SetPrintPreviewMode(true);
    // The shower has to block until the preview is over, because the mode is switched off as soon
    // as it returns. The default shower ignores the widget argument.
    print_preview_shower().get()(*process, this);
    SetPrintPreviewMode(false);
}

// The view's answer is dropped, and OnCmdMsg reports the command as handled even when there is no
// view to open the property.
void CChildFrame::open_property(int view_command)
{
    if (ProcessView* process = process_view()) {
        cWaitCursor wait;
        static_cast<void>(process->OnCommand(view_command));
    }
}

// Filter commands need the process browser option. With it off only enabled is written, and the
// check fields keep the values they came in with.
void CChildFrame::update_filter(int id, const char* type, CommandState& state)
{
    ReadStartupOptions();
    if (!process_browser) {
        state.enabled = false;
        return;
    }
    // Example: while the application filter is on, the type becomes application and filter_state
    // shows the command unchecked, whatever the rep_session_codes flag says. With application off,
    // the command shows its own flag again.
    if (id == FilterRepeating) {
        // Repeated sessions follow the applications' switch while that one is on.
        OC_Document* doc = record();
        lxFilter* flags = doc ? doc->get_filter() : nullptr;
        if (flags && flags->is_type_on(keys::application))
            type = "application";
    }
    filter_state(type, state);
}

// True asks for menu_browser, false for process_browser. Both fields are read only after
// ReadStartupOptions has run.
bool CChildFrame::browser_on(bool menu)
{
    ReadStartupOptions();
    return menu ? menu_browser : process_browser;
}

void CChildFrame::run_process(void (ProcessView::*operation)(), bool wait)
{
    ProcessView* process = process_view();
    if (!process)
        return;
    // Declared outside the if so that the cursor lasts until the operation has finished; one local
    // to the if would be gone before the call.
    std::optional<cWaitCursor> cursor;
    if (wait)
        cursor.emplace();
    (process->*operation)();
}

// Does not ask whether the tree is visible; that is left to the update rules. DocumentProperties
// and OpenTreeItem are always enabled and so rely on the null check here.
void CChildFrame::run_tree(void (lxTreeCtrl::*operation)())
{
    if (lxTreeCtrl* control = tree_control()) {
        cWaitCursor wait;
        (control->*operation)();
    }
}

// Sets no wait cursor, so a row that wants one, as ExpandAll does, has to create it around the
// call.
void CChildFrame::publish_tree_event(const sType& type)
{
    lxEvent event(type);
    set_attribute(&event, keys::full_mode, sValue(true));
    publish(event);
}

// Opens the dialog only when the top-level window is the main frame, a record is there and the
// menu browser option is on. The conditions are tested again here, whatever the last state update
// said.
void CChildFrame::run_program_dialog()
{
    ReadStartupOptions();
    auto* main = dynamic_cast<CMainFrame*>(window());
    OC_Document* doc = record();
    if (main && doc && menu_browser) {
        RunProgram dialog(main->dialog_host(), this, doc);
        static_cast<void>(dialog.DoModal());
    }
}

// Reads the flag that toggle_main_processes writes: "1" gives true, "0" and empty text give false,
// as does having no record.
bool CChildFrame::main_processes_only() const
{
    OC_Document* doc = record();
    const std::string main =
        doc ? text_of(doc->get_settings(types::gct, {types::pmx, types::process}), keys::main)
            : std::string();
    return !main.empty() && main != "0";
}

// Goes by the type of the node's core object, not of the node. A selection that is no lxNode, or
// whose core object is no sElement, gives false, as do the listed types.
bool CChildFrame::can_expand_selection() const
{
    auto* node = dynamic_cast<lxNode*>(selected_node());
    const auto* object = node ? dynamic_cast<const sElement*>(node->get_core_object()) : nullptr;
    return object &&
           !is_any_of(object,
                      {types::erp_session, types::application, types::manual, types::file_based,
                       types::app_by_support_app, types::subapplication, types::subapplications,
                       types::url, types::process_url, types::help}) &&
           tree_visible();
}

// Any non-empty text in temporary_object rules the node out, even "0", unlike the main-processes
// flag, where "0" means off.
bool CChildFrame::can_show_item_properties() const
{
    cTreeNode* node = selected_node();
    return node && text_of(node, keys::temporary_object).empty() && tree_visible();
}

// Here the node's own type decides, hence the _node types, while can_expand_selection goes by the
// object behind the node.
bool CChildFrame::can_show_item_roles() const
{
    cTreeNode* node = selected_node();
    return node &&
           !is_any_of(node,
                      {types::user_node, types::pxb_folder_node, types::role_node, types::url_node,
                       types::process_url_node, types::help_node, types::support_app_node,
                       types::subapplications_node, types::erp_node}) &&
           tree_visible();
}

HistoryView* CChildFrame::history_view() const
{
    return information ? information->GetHistoryView() : nullptr;
}

bool CChildFrame::history_can(bool (HistoryView::*ask)() const) const
{
    HistoryView* history = history_view();
    return history && (history->*ask)();
}

// Tests for the view but not for a diagram; a rule that needs both, such as the one for
// ShowParentProcess, adds has_diagram itself.
bool CChildFrame::process_can(bool (ProcessView::*ask)() const) const
{
    ProcessView* process = process_view();
    return process && (process->*ask)();
}

// With the process browser off or no view, the command is disabled and its check fields stay
// untouched. Otherwise only the check is set and enabled is left as it came in.
bool CChildFrame::check_shown(bool (ProcessView::*shown)() const, CommandState& state)
{
    ProcessView* process = browser_on(false) ? process_view() : nullptr;
    if (!process) {
        state.enabled = false;
        return true;
    }
    state.checkable = true;
    state.checked = (process->*shown)();
    return true;
}

namespace {

using State = CChildFrame::CommandState;
using Frame = CChildFrame;

// Always true, so that an update rule can set the state and report it as settled in one return
// statement.
bool enable(State& state, bool on)
{
    state.enabled = on;
    return true;
}

bool check(State& state, bool on)
{
    state.checkable = true;
    state.checked = on;
    return true;
}

// Gives a row a non-null run, so OnCmdMsg reports the command as handled. A null run would make it
// return false instead.
void does_nothing(Frame&) {}

bool always_enabled(Frame&, State& state)
{
    return enable(state, true);
}

bool always_disabled(Frame&, State& state)
{
    return enable(state, false);
}

// On a local installation the && stops at its left side: the state is untouched and the answer is
// false. Otherwise the command is disabled and the answer is true.
bool off_unless_local(Frame&, State& state)
{
    return !is_local_installation() && enable(state, false);
}

// One open document gives disabled, two give enabled; without an ObjectCore the count is not asked
// for and the command is disabled.
bool needs_another_document(Frame&, State& state)
{
    return enable(state, ObjectCore::exists() && ObjectCore::instance().get_document_count() > 1);
}

} // namespace

// One row per command: its id, what it does (null: not the frame's to run) and its update rule
// (false: the frame leaves the state as the rest of the routing sets it).
struct CChildFrame::CommandRow
{
    int id;
    // A plain function pointer, so a row's lambda cannot capture anything and has to reach what it
    // needs through the frame.
    void (*run)(Frame& frame);
    bool (*update)(Frame& frame, State& state);

    static const CommandRow rows[];
    static const CommandRow* find(int id);
    static bool needs_diagram(Frame& frame, State& state)
    {
        return enable(state, frame.has_diagram());
    }
};

// Ids in the property and filter tables are tried before these rows, so a row for one of them
// would never be reached. Of two rows with one id, only the first counts.
const CChildFrame::CommandRow CChildFrame::CommandRow::rows[] = {
    // The worklist browser is the main frame's and has no window here, and the child window is
    // neither moved nor maximised from its own menu.
    {ViewWorklistBar, does_nothing, always_disabled},
    {SystemMove, does_nothing, always_disabled},
    {SystemMaximize, does_nothing, always_disabled},
    // A central installation makes no documents and saves none under another name.
    {FileNew, nullptr, off_unless_local},
    {FileSaveAs, nullptr, off_unless_local},
    {FilePrint,
     [](Frame& f) {
         lxEvent event(types::print_process);
         f.publish(event);
     },
     needs_diagram},
    {FilePrintPreview, [](Frame& f) { f.PrintPreview(); }, needs_diagram},
    {DocumentProperties, [](Frame& f) { f.run_tree(&lxTreeCtrl::build_properties); },
     always_enabled},
    {EditCopy, [](Frame& f) { f.run_process(&ProcessView::OnEditCopy, false); }, needs_diagram},
    {FitInWindow, [](Frame& f) { f.run_process(&ProcessView::OnFitInWindow, false); },
     needs_diagram},
    {CustomizePropertiesPane,
     [](Frame& f) {
         if (f.list)
             f.list->customize_properties_pane();
     },
     [](Frame& f, State& s) { return enable(s, f.IsPaneVisible(Pane::list)); }},
    {TabPullAndLink,
     [](Frame& f) {
         // The portal tab is checked again here, so index 1 is not selected without it even if the
         // command arrives with no prior state update.
         if (f.navigation && f.navigation->get_portal_tab())
             f.navigation->select_tab(1);
     },
     [](Frame& f, State& s) { return enable(s, f.navigation && f.navigation->get_portal_tab()); }},
    {ViewShortcutBar, [](Frame& f) { f.TogglePane(Pane::work_bar); },
     [](Frame& f, State& s) { return check(s, f.IsPaneVisible(Pane::work_bar)); }},
    {HideNavigationPane, [](Frame& f) { f.TogglePane(Pane::navigation); },
     [](Frame& f, State& s) { return check(s, f.IsPaneVisible(Pane::navigation)); }},
    {HideWorkPane, [](Frame& f) { f.TogglePane(Pane::information); },
     [](Frame& f, State& s) { return check(s, f.IsPaneVisible(Pane::information)); }},
    {HidePropertiesPane, [](Frame& f) { f.TogglePane(Pane::list); },
     [](Frame& f, State& s) { return check(s, f.IsPaneVisible(Pane::list)); }},
    {NavigationTabsTop,
     [](Frame& f) {
         if (f.navigation)
             f.navigation->set_tabs_top();
     },
     [](Frame& f, State& s) { return check(s, f.navigation && f.navigation->has_tabs_on_top()); }},
    {NavigationTabsBottom,
     [](Frame& f) {
         // The Top and Bottom rules both test the pane first: with a pane exactly one of them is
         // checked, without one neither is.
         if (f.navigation)
             f.navigation->set_tabs_bottom();
     },
     [](Frame& f, State& s) { return check(s, f.navigation && !f.navigation->has_tabs_on_top()); }},
    {InformationTabsTop,
     [](Frame& f) {
         if (f.information)
             f.information->set_tabs_top();
     },
     [](Frame& f, State& s) {
         return check(s, f.information && f.information->has_tabs_on_top());
     }},
    {InformationTabsBottom,
     [](Frame& f) {
         if (f.information)
             f.information->set_tabs_bottom();
     },
     [](Frame& f, State& s) {
         return check(s, f.information && !f.information->has_tabs_on_top());
     }},
    {TabWork,
     [](Frame& f) {
         if (f.navigation)
             f.navigation->select_tab(0);
     },
     always_enabled},
    // The information pane's tabs by page, not by position: without a browser control there is
    // no Information page.
    {TabProcess,
     [](Frame& f) {
         // The update rule looks only at the process browser option, so the pane may still be null
         // here.
         if (f.information)
             f.information->select_page(InformationView::Page::process);
     },
     [](Frame& f, State& s) { return enable(s, f.browser_on(false)); }},
    {TabInformation,
     [](Frame& f) {
         if (f.information)
             f.information->select_page(InformationView::Page::information);
     },
     always_enabled},
    {TabHistory,
     [](Frame& f) {
         if (f.information)
             f.information->select_page(InformationView::Page::history);
     },
     always_enabled},
    {RefreshAll, [](Frame& f) { f.publish_refresh(types::refresh_all_event); }, always_enabled},
    {RefreshErp, [](Frame& f) { f.publish_refresh(types::refresh_erp_event); },
     [](Frame& f, State& s) { return enable(s, f.browser_on(true)); }},
    {RefreshProcessBrowser, [](Frame& f) { f.publish_refresh(types::refresh_pxb_event); },
     [](Frame& f, State& s) { return enable(s, f.browser_on(false)); }},
    {OnlyMainProcesses, [](Frame& f) { f.toggle_main_processes(); },
     [](Frame& f, State& s) {
         // With the option off only enabled is written; with it on only the check fields are, and
         // enabled stays as it came in.
         return f.browser_on(false) ? check(s, f.main_processes_only()) : enable(s, false);
     }},
    {ExpandAll,
     [](Frame& f) {
         cWaitCursor wait;
         f.publish_tree_event(types::expand_all_event);
     },
     [](Frame& f, State& s) { return enable(s, f.can_expand_selection()); }},
    {CollapseAll, [](Frame& f) { f.publish_tree_event(types::collapse_all_event); },
     [](Frame& f, State& s) { return enable(s, f.can_expand_selection()); }},
    {ItemProperties, [](Frame& f) { f.run_tree(&lxTreeCtrl::OnProperties); },
     [](Frame& f, State& s) { return enable(s, f.can_show_item_properties()); }},
    {ItemRoles, [](Frame& f) { f.run_tree(&lxTreeCtrl::OnRoles); },
     [](Frame& f, State& s) { return enable(s, f.can_show_item_roles()); }},
    {OpenTreeItem, [](Frame& f) { f.run_tree(&lxTreeCtrl::OnOpenTreeItem); }, always_enabled},
    {ActualSize, [](Frame& f) { f.run_process(&ProcessView::OnActualSize, false); },
     [](Frame& f, State& s) { return enable(s, f.process_can(&ProcessView::CanActualSize)); }},
    {ZoomIn, [](Frame& f) { f.run_process(&ProcessView::OnZoomIn, false); },
     [](Frame& f, State& s) { return enable(s, f.process_can(&ProcessView::CanZoomIn)); }},
    {ZoomOut, [](Frame& f) { f.run_process(&ProcessView::OnZoomOut, false); },
     [](Frame& f, State& s) { return enable(s, f.process_can(&ProcessView::CanZoomOut)); }},
    {ShowParentProcess, [](Frame& f) { f.run_process(&ProcessView::OnShowParentProcess, true); },
     [](Frame& f, State& s) {
         return enable(s, f.has_diagram() && f.process_can(&ProcessView::HasParentProcess));
     }},
    // The parts of the diagram shown: checked while shown, off without the process browser.
    {ShowProcessHeader, [](Frame& f) { f.run_process(&ProcessView::OnShowProcessHeader, true); },
     [](Frame& f, State& s) { return f.check_shown(&ProcessView::IsProcessHeaderShown, s); }},
    {ShowExternalCodes, [](Frame& f) { f.run_process(&ProcessView::OnShowExternalCodes, true); },
     [](Frame& f, State& s) { return f.check_shown(&ProcessView::IsExternalCodeShown, s); }},
    {ProcessRoles, [](Frame& f) { f.run_process(&ProcessView::OnRoles, true); },
     [](Frame& f, State& s) { return enable(s, f.browser_on(false) && f.has_diagram()); }},
    {ProcessProperties, [](Frame& f) { f.run_process(&ProcessView::OnProperties, true); },
     needs_diagram},
    {GoBack,
     [](Frame& f) {
         if (HistoryView* history = f.history_view())
             history->go_back();
     },
     [](Frame& f, State& s) { return enable(s, f.history_can(&HistoryView::can_go_back)); }},
    {GoForward,
     [](Frame& f) {
         if (HistoryView* history = f.history_view())
             history->go_forward();
     },
     [](Frame& f, State& s) { return enable(s, f.history_can(&HistoryView::can_go_forward)); }},
    {FindFromHere,
     [](Frame& f) {
         // Null is passed rather than the node from selected_node, so the search is not told of
         // the selection.
         if (f.document)
             f.document->ShowSearchDialog(nullptr);
     },
     always_enabled},
    {ChangeCompany,
     [](Frame& f) {
         if (OC_Document* doc = f.record()) {
             cWaitCursor wait;
             doc->update_company();
         }
     },
     [](Frame& f, State& s) { return enable(s, f.browser_on(true)); }},
    {ToolsRunProgram, [](Frame& f) { f.run_program_dialog(); },
     [](Frame& f, State& s) { return enable(s, f.browser_on(true)); }},
    // The main frame moves between the windows; the frame only says when there is another.
    {WindowNext, nullptr, needs_another_document},
    {WindowPrevious, nullptr, needs_another_document},
};

const CChildFrame::CommandRow* CChildFrame::CommandRow::find(int id)
{
    for (const CommandRow& row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

// Tries the property table, then the filter table, then the rows. True means handled, which
// includes commands that found no view or pane to act on; false comes from an unknown id or a row
// with a null run.
bool CChildFrame::OnCmdMsg(int id)
{
    if (const PropertyCommand* property = property_command(id)) {
        open_property(property->view_command);
        return true;
    }
    if (const FilterCommand* filter = filter_command(id)) {
        set_filter(filter->type);
        if (filter->also)
            set_filter(filter->also);
        return true;
    }
    const CommandRow* row = CommandRow::find(id);
    if (!row || !row->run)
        return false;
    row->run(*this);
    return true;
}

// Uses the same lookup order as OnCmdMsg. False means that the state is not settled here: the id
// is unknown, or the rule declined, as off_unless_local does on a local installation.
bool CChildFrame::OnUpdateCmd(int id, CommandState& state)
{
    if (const PropertyCommand* property = property_command(id)) {
        state.enabled = has_diagram() && process_view()->HasProperty(sType(property->type));
        return true;
    }
    if (const FilterCommand* filter = filter_command(id)) {
        update_filter(id, filter->type, state);
        return true;
    }
    const CommandRow* row = CommandRow::find(id);
    return row && row->update && row->update(*this, state);
}
