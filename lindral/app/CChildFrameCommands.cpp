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
#include <string>

namespace {

using namespace command_id;

// Commands that stay disabled: the worklist browser is the main frame's and has no window
// here, and the child window is neither moved nor maximised from its own menu.
constexpr int always_disabled[] = {ViewWorklistBar, SystemMove, SystemMaximize};

bool is_always_disabled(int id)
{
    for (int disabled : always_disabled)
        if (disabled == id)
            return true;
    return false;
}

// The process view's commands that open one of the diagram's properties, by property type.
struct PropertyCommand
{
    int id;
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

void CChildFrame::filter_state(const char* type, CommandState& state)
{
    state.checkable = true;
    OC_Document* doc = record();
    lxFilter* filter = doc ? doc->get_filter() : nullptr;
    state.enabled = navigation && navigation->isVisible() && filter;
    state.checked = state.enabled && !filter->is_type_on(sKey(type));
}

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

void CChildFrame::toggle_main_processes()
{
    OC_Document* doc = record();
    sElement* process = doc ? doc->get_settings(types::gct, {types::pmx, types::process}) : nullptr;
    if (!process)
        return;
    const std::string main = text_of(process, keys::main);
    set_attribute(process, keys::main, sValue(!main.empty() && main != "0" ? "0" : "1"));
    publish_refresh(types::refresh_pxb_event);
}

Service<CChildFrame::PrintPreviewShower>& CChildFrame::print_preview_shower()
{
    // The view's own preview; the frame marks itself previewing around it.
    static Service<PrintPreviewShower> shower(
        [](ProcessView& view, QWidget*) { view.PrintPreview(); });
    return shower;
}

void CChildFrame::PrintPreview()
{
    ProcessView* process = process_view();
    if (!process || !print_preview_shower().get())
        return;
    SetPrintPreviewMode(true);
    print_preview_shower().get()(*process, this);
    SetPrintPreviewMode(false);
}

bool CChildFrame::OnCmdMsg(int id)
{
    if (is_always_disabled(id))
        return true;
    if (const PropertyCommand* command = property_command(id)) {
        if (ProcessView* process = process_view()) {
            cWaitCursor wait;
            static_cast<void>(process->OnCommand(command->view_command));
        }
        return true;
    }
    if (const FilterCommand* filter = filter_command(id)) {
        set_filter(filter->type);
        if (filter->also)
            set_filter(filter->also);
        return true;
    }
    ProcessView* process = process_view();
    auto with_process = [&](auto operation, bool wait) {
        if (!process)
            return;
        std::unique_ptr<cWaitCursor> cursor(wait ? new cWaitCursor : nullptr);
        (process->*operation)();
    };
    switch (id) {
    case FilePrint: {
        lxEvent event(types::print_process);
        publish(event);
        return true;
    }
    case FilePrintPreview:
        PrintPreview();
        return true;
    case DocumentProperties:
        if (lxTreeCtrl* control = tree_control()) {
            cWaitCursor wait;
            control->build_properties();
        }
        return true;
    case EditCopy:
        with_process(&ProcessView::OnEditCopy, false);
        return true;
    case FitInWindow:
        with_process(&ProcessView::OnFitInWindow, false);
        return true;
    case CustomizePropertiesPane:
        if (list)
            list->customize_properties_pane();
        return true;
    case TabPullAndLink:
        if (navigation && navigation->get_portal_tab())
            navigation->select_tab(1);
        return true;
    case ViewShortcutBar:
        TogglePane(Pane::work_bar);
        return true;
    case HideNavigationPane:
        TogglePane(Pane::navigation);
        return true;
    case HideWorkPane:
        TogglePane(Pane::information);
        return true;
    case HidePropertiesPane:
        TogglePane(Pane::list);
        return true;
    case NavigationTabsTop:
    case NavigationTabsBottom:
        if (navigation)
            id == NavigationTabsTop ? navigation->set_tabs_top() : navigation->set_tabs_bottom();
        return true;
    case InformationTabsTop:
    case InformationTabsBottom:
        if (information)
            id == InformationTabsTop ? information->set_tabs_top() : information->set_tabs_bottom();
        return true;
    case TabWork:
        if (navigation)
            navigation->select_tab(0);
        return true;
    case TabProcess:
    case TabInformation:
    case TabHistory:
        // By page, not by position: without a browser control there is no Information page.
        if (information)
            information->select_page(id == TabProcess       ? InformationView::Page::process
                                     : id == TabInformation ? InformationView::Page::information
                                                            : InformationView::Page::history);
        return true;
    case RefreshAll:
        publish_refresh(types::refresh_all_event);
        return true;
    case RefreshErp:
        publish_refresh(types::refresh_erp_event);
        return true;
    case RefreshProcessBrowser:
        publish_refresh(types::refresh_pxb_event);
        return true;
    case OnlyMainProcesses:
        toggle_main_processes();
        return true;
    case ExpandAll: {
        cWaitCursor wait;
        lxEvent event(types::expand_all_event);
        set_attribute(&event, keys::full_mode, sValue(true));
        publish(event);
        return true;
    }
    case CollapseAll: {
        lxEvent event(types::collapse_all_event);
        set_attribute(&event, keys::full_mode, sValue(true));
        publish(event);
        return true;
    }
    case ItemProperties:
    case ItemRoles:
    case OpenTreeItem:
        if (lxTreeCtrl* control = tree_control()) {
            cWaitCursor wait;
            if (id == ItemProperties)
                control->OnProperties();
            else if (id == ItemRoles)
                control->OnRoles();
            else
                control->OnOpenTreeItem();
        }
        return true;
    case ActualSize:
        with_process(&ProcessView::OnActualSize, false);
        return true;
    case ZoomIn:
        with_process(&ProcessView::OnZoomIn, false);
        return true;
    case ZoomOut:
        with_process(&ProcessView::OnZoomOut, false);
        return true;
    case ShowParentProcess:
        with_process(&ProcessView::OnShowParentProcess, true);
        return true;
    case ShowProcessHeader:
        with_process(&ProcessView::OnShowProcessHeader, true);
        return true;
    case ShowExternalCodes:
        with_process(&ProcessView::OnShowExternalCodes, true);
        return true;
    case ProcessRoles:
        with_process(&ProcessView::OnRoles, true);
        return true;
    case ProcessProperties:
        with_process(&ProcessView::OnProperties, true);
        return true;
    case GoBack:
    case GoForward:
        if (HistoryView* history = information ? information->GetHistoryView() : nullptr)
            id == GoBack ? history->go_back() : history->go_forward();
        return true;
    case FindFromHere:
        if (document)
            document->ShowSearchDialog(nullptr);
        return true;
    case ChangeCompany:
        if (OC_Document* doc = record()) {
            cWaitCursor wait;
            doc->update_company();
        }
        return true;
    case ToolsRunProgram: {
        ReadStartupOptions();
        auto* main = dynamic_cast<CMainFrame*>(window());
        OC_Document* doc = record();
        if (main && doc && menu_browser) {
            RunProgram dialog(main->dialog_host(), this, doc);
            static_cast<void>(dialog.DoModal());
        }
        return true;
    }
    default:
        return false;
    }
}

bool CChildFrame::OnUpdateCmd(int id, CommandState& state)
{
    if (is_always_disabled(id)) {
        state.enabled = false;
        return true;
    }
    if (const PropertyCommand* command = property_command(id)) {
        ProcessView* process = process_view();
        state.enabled = has_diagram() && process->HasProperty(sType(command->type));
        return true;
    }
    if (const FilterCommand* filter = filter_command(id)) {
        ReadStartupOptions();
        if (!process_browser) {
            state.enabled = false;
            return true;
        }
        const char* type = filter->type;
        if (id == FilterRepeating) {
            // Repeated sessions follow the applications' switch while that one is on.
            OC_Document* doc = record();
            lxFilter* flags = doc ? doc->get_filter() : nullptr;
            if (flags && flags->is_type_on(keys::application))
                type = "application";
        }
        filter_state(type, state);
        return true;
    }
    auto pane_check = [&](int pane) {
        state.checkable = true;
        state.checked = IsPaneVisible(pane);
        return true;
    };
    auto radio = [&](bool on) {
        state.checkable = true;
        state.checked = on;
        return true;
    };
    auto enable = [&](bool on) {
        state.enabled = on;
        return true;
    };
    auto browser = [&](bool menu) {
        ReadStartupOptions();
        return menu ? menu_browser : process_browser;
    };
    ProcessView* process = process_view();
    switch (id) {
    case FileNew:
    case FileSaveAs:
        if (!is_local_installation())
            return enable(false);
        return false;
    case FilePrint:
    case FilePrintPreview:
    case EditCopy:
    case FitInWindow:
        return enable(has_diagram());
    case CustomizePropertiesPane:
        return enable(IsPaneVisible(3));
    // The frame's commands without a rule of their own: enabled.
    case DocumentProperties:
    case TabWork:
    case TabInformation:
    case TabHistory:
    case RefreshAll:
    case OpenTreeItem:
    case FindFromHere:
        return enable(true);
    case TabPullAndLink:
        return enable(navigation && navigation->get_portal_tab());
    case ViewShortcutBar:
        return pane_check(0);
    case HideNavigationPane:
        return pane_check(1);
    case HideWorkPane:
        return pane_check(2);
    case HidePropertiesPane:
        return pane_check(3);
    case NavigationTabsTop:
        return radio(navigation && navigation->has_tabs_on_top());
    case NavigationTabsBottom:
        return radio(navigation && !navigation->has_tabs_on_top());
    case InformationTabsTop:
        return radio(information && information->has_tabs_on_top());
    case InformationTabsBottom:
        return radio(information && !information->has_tabs_on_top());
    case TabProcess:
        return enable(browser(false));
    case RefreshErp:
        return enable(browser(true));
    case RefreshProcessBrowser:
        return enable(browser(false));
    case OnlyMainProcesses: {
        if (!browser(false))
            return enable(false);
        OC_Document* doc = record();
        const std::string main =
            doc ? text_of(doc->get_settings(types::gct, {types::pmx, types::process}), keys::main)
                : std::string();
        return radio(!main.empty() && main != "0");
    }
    case ExpandAll:
    case CollapseAll: {
        auto* node = dynamic_cast<lxNode*>(selected_node());
        const auto* object =
            node ? dynamic_cast<const sElement*>(node->get_core_object()) : nullptr;
        return enable(object &&
                      !is_any_of(object, {types::erp_session, types::application, types::manual,
                                          types::file_based, types::app_by_support_app,
                                          types::subapplication, types::subapplications, types::url,
                                          types::process_url, types::help}) &&
                      tree_visible());
    }
    case ItemProperties: {
        cTreeNode* node = selected_node();
        return enable(node && text_of(node, keys::temporary_object).empty() && tree_visible());
    }
    case ItemRoles: {
        cTreeNode* node = selected_node();
        return enable(node &&
                      !is_any_of(node, {types::user_node, types::pxb_folder_node, types::role_node,
                                        types::url_node, types::process_url_node, types::help_node,
                                        types::support_app_node, types::subapplications_node,
                                        types::erp_node}) &&
                      tree_visible());
    }
    case ActualSize:
        return enable(process && process->CanActualSize());
    case ZoomIn:
        return enable(process && process->CanZoomIn());
    case ZoomOut:
        return enable(process && process->CanZoomOut());
    case ShowParentProcess:
        return enable(has_diagram() && process->HasParentProcess());
    case ShowProcessHeader:
    case ShowExternalCodes:
        if (!browser(false) || !process)
            return enable(false);
        return radio(id == ShowProcessHeader ? process->IsProcessHeaderShown()
                                             : process->IsExternalCodeShown());
    case ProcessRoles:
        return enable(browser(false) && has_diagram());
    case ProcessProperties:
        return enable(has_diagram());
    case GoBack:
    case GoForward: {
        HistoryView* history = information ? information->GetHistoryView() : nullptr;
        return enable(history &&
                      (id == GoBack ? history->can_go_back() : history->can_go_forward()));
    }
    case ChangeCompany:
    case ToolsRunProgram:
        return enable(browser(true));
    case WindowNext:
    case WindowPrevious:
        return enable(ObjectCore::exists() && ObjectCore::instance().get_document_count() > 1);
    default:
        return false;
    }
}
