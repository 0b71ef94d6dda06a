// The child frame's commands: most toggle a pane, forward to the pane or view that owns the
// function, or publish an event that the controllers and panes act on.
#include <app/CChildFrame.h>

#include <app/CLindralDoc.h>
#include <app/CMainFrame.h>

#include <dialogs/RunProgram.h>

#include <diagrams/ProcessView.h>
#include <model/bus/Vocabulary.h>
#include <model/core/lxEvent.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <model/nodes/lxFilter.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxTree.h>
#include <model/places/Installation.h>
#include <model/status/cWaitCursor.h>
#include <panes/HistoryView.h>
#include <panes/InformationView.h>
#include <panes/NavigationView.h>
#include <panes/lxTreeCtrl.h>

#include <kesto/sElement.h>

#include <initializer_list>
#include <string>

namespace {

enum : int {
    ID_FILE_NEW = 57600,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_PREVIEW = 39185,
    ID_FILE_PROPERTIES = 39037,
    ID_EDIT_COPY = 57634,
    ID_VIEW_SHORTCUT_BAR = 39141,
    ID_VIEW_NAVIGATION_PANE = 39142,
    ID_VIEW_WORK_PANE = 39143,
    ID_VIEW_PROPERTIES_PANE = 39028,
    ID_NAVIGATION_TABS_TOP = 39144,
    ID_NAVIGATION_TABS_BOTTOM = 39146,
    ID_INFORMATION_TABS_TOP = 39148,
    ID_INFORMATION_TABS_BOTTOM = 39150,
    ID_TAB_WORK = 39115,
    ID_TAB_PULL_AND_LINK = 39116,
    ID_TAB_PROCESS = 39117,
    ID_TAB_INFORMATION = 39118,
    ID_TAB_HISTORY = 39119,
    ID_REFRESH_ALL = 39006,
    ID_REFRESH_ERP = 39027,
    ID_REFRESH_PXB = 39025,
    ID_WORKLIST_BROWSER = 39077,
    ID_FILTER_HELP = 39017,
    ID_FILTER_MANUAL = 39132,
    ID_FILTER_APPLICATION = 39134,
    ID_FILTER_FILE_BASED = 39135,
    ID_FILTER_SUPPORT_APP = 39136,
    ID_FILTER_URL = 39133,
    ID_FILTER_REPEATING = 39033,
    ID_ONLY_MAIN_PROCESSES = 39018,
    ID_EXPAND_ALL = 39196,
    ID_COLLAPSE_ALL = 39197,
    ID_ITEM_PROPERTIES = 39112,
    ID_ITEM_ROLES = 39113,
    ID_PROCESS_HELP = 39016,
    ID_PROCESS_URL = 39106,
    ID_PROCESS_SUPPORT_APP = 39107,
    ID_ACTUAL_SIZE = 39158,
    ID_FIT_IN_WINDOW = 39155,
    ID_ZOOM_IN = 39157,
    ID_ZOOM_OUT = 39156,
    ID_SHOW_PARENT_PROCESS = 39020,
    ID_SHOW_PROCESS_HEADER = 39108,
    ID_SHOW_EXTERNAL_CODES = 39023,
    ID_PROCESS_ROLES = 39109,
    ID_PROCESS_PROPERTIES = 39110,
    ID_CUSTOMIZE_PROPERTIES_PANE = 39036,
    ID_GO_BACK = 39175,
    ID_GO_FORWARD = 39176,
    ID_OPEN_TREE_ITEM = 39194,
    ID_FIND = 39188,
    ID_CHANGE_COMPANY = 39024,
    ID_RUN_PROGRAM = 39074,
    ID_WINDOW_NEXT = 39097,
    ID_WINDOW_PREVIOUS = 39098,
    ID_SYSTEM_MOVE = 61456,
    ID_SYSTEM_MAXIMIZE = 61488,
};

// Commands whose operation does not exist in the program yet: disabled, and they do nothing.
constexpr int missing_operations[] = {
    ID_FILE_PRINT_PREVIEW,  ID_FILE_PROPERTIES,  ID_EDIT_COPY,
    ID_TAB_PULL_AND_LINK,   ID_PROCESS_HELP,     ID_PROCESS_URL,
    ID_PROCESS_SUPPORT_APP, ID_FIT_IN_WINDOW,    ID_CUSTOMIZE_PROPERTIES_PANE,
    ID_WORKLIST_BROWSER,    ID_SYSTEM_MOVE,      ID_SYSTEM_MAXIMIZE};

bool is_missing(int id)
{
    for (int missing : missing_operations)
        if (missing == id)
            return true;
    return false;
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

std::string text_of(const sAttributes* element, const sKey& key)
{
    if (!element)
        return {};
    const sValue& value = element->get_value(key);
    const char* text = value.is_nill() ? nullptr : value.get_string();
    return text ? text : "";
}

// The filter command's node type and the second type it switches with it.
struct FilterCommand
{
    int id;
    const char* type;
    const char* also;
};
constexpr FilterCommand filter_commands[] = {
    {ID_FILTER_HELP, "help", nullptr},
    {ID_FILTER_MANUAL, "manual", nullptr},
    {ID_FILTER_APPLICATION, "application", "app_by_support_app"},
    {ID_FILTER_FILE_BASED, "file_based", nullptr},
    {ID_FILTER_SUPPORT_APP, "support_app", nullptr},
    {ID_FILTER_URL, "url", "process_url"},
    {ID_FILTER_REPEATING, "rep_session_codes", nullptr},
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
    lxEvent event(sType("set_filter_event"));
    static_cast<void>(event.set_value(keys::filtered, sValue(type)));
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
    static_cast<void>(
        process->set_value(keys::main, sValue(!main.empty() && main != "0" ? "0" : "1")));
    publish_refresh(types::refresh_pxb_event);
}

bool CChildFrame::OnCmdMsg(int id)
{
    if (is_missing(id))
        return true;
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
    case ID_FILE_PRINT: {
        lxEvent event(types::print_process);
        publish(event);
        return true;
    }
    case ID_VIEW_SHORTCUT_BAR:
        TogglePane(Pane::work_bar);
        return true;
    case ID_VIEW_NAVIGATION_PANE:
        TogglePane(Pane::navigation);
        return true;
    case ID_VIEW_WORK_PANE:
        TogglePane(Pane::information);
        return true;
    case ID_VIEW_PROPERTIES_PANE:
        TogglePane(Pane::list);
        return true;
    case ID_NAVIGATION_TABS_TOP:
    case ID_NAVIGATION_TABS_BOTTOM:
        if (navigation)
            id == ID_NAVIGATION_TABS_TOP ? navigation->set_tabs_top()
                                         : navigation->set_tabs_bottom();
        return true;
    case ID_INFORMATION_TABS_TOP:
    case ID_INFORMATION_TABS_BOTTOM:
        if (information)
            id == ID_INFORMATION_TABS_TOP ? information->set_tabs_top()
                                          : information->set_tabs_bottom();
        return true;
    case ID_TAB_WORK:
        if (navigation)
            navigation->select_tab(0);
        return true;
    case ID_TAB_PROCESS:
    case ID_TAB_INFORMATION:
    case ID_TAB_HISTORY:
        // By page, not by position: without a browser control there is no Information page.
        if (information)
            information->select_page(id == ID_TAB_PROCESS       ? InformationView::Page::process
                                     : id == ID_TAB_INFORMATION ? InformationView::Page::information
                                                                : InformationView::Page::history);
        return true;
    case ID_REFRESH_ALL:
        publish_refresh(types::refresh_all_event);
        return true;
    case ID_REFRESH_ERP:
        publish_refresh(types::refresh_erp_event);
        return true;
    case ID_REFRESH_PXB:
        publish_refresh(types::refresh_pxb_event);
        return true;
    case ID_ONLY_MAIN_PROCESSES:
        toggle_main_processes();
        return true;
    case ID_EXPAND_ALL: {
        cWaitCursor wait;
        lxEvent event(types::expand_all_event);
        static_cast<void>(event.set_value(keys::full_mode, sValue(true)));
        publish(event);
        return true;
    }
    case ID_COLLAPSE_ALL: {
        lxEvent event(types::collapse_all_event);
        static_cast<void>(event.set_value(keys::full_mode, sValue(true)));
        publish(event);
        return true;
    }
    case ID_ITEM_PROPERTIES:
    case ID_ITEM_ROLES:
    case ID_OPEN_TREE_ITEM:
        if (lxTreeCtrl* control = tree_control()) {
            cWaitCursor wait;
            if (id == ID_ITEM_PROPERTIES)
                control->OnProperties();
            else if (id == ID_ITEM_ROLES)
                control->OnRoles();
            else
                control->OnOpenTreeItem();
        }
        return true;
    case ID_ACTUAL_SIZE:
        with_process(&ProcessView::OnActualSize, false);
        return true;
    case ID_ZOOM_IN:
        with_process(&ProcessView::OnZoomIn, false);
        return true;
    case ID_ZOOM_OUT:
        with_process(&ProcessView::OnZoomOut, false);
        return true;
    case ID_SHOW_PARENT_PROCESS:
        with_process(&ProcessView::OnShowParentProcess, true);
        return true;
    case ID_SHOW_PROCESS_HEADER:
        with_process(&ProcessView::OnShowProcessHeader, true);
        return true;
    case ID_SHOW_EXTERNAL_CODES:
        with_process(&ProcessView::OnShowExternalCodes, true);
        return true;
    case ID_PROCESS_ROLES:
        with_process(&ProcessView::OnRoles, true);
        return true;
    case ID_PROCESS_PROPERTIES:
        with_process(&ProcessView::OnProperties, true);
        return true;
    case ID_GO_BACK:
    case ID_GO_FORWARD:
        if (HistoryView* history = information ? information->GetHistoryView() : nullptr)
            id == ID_GO_BACK ? history->go_back() : history->go_forward();
        return true;
    case ID_FIND:
        if (document)
            document->ShowSearchDialog(nullptr);
        return true;
    case ID_CHANGE_COMPANY:
        if (OC_Document* doc = record()) {
            cWaitCursor wait;
            doc->update_company();
        }
        return true;
    case ID_RUN_PROGRAM: {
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
    if (is_missing(id)) {
        state.enabled = false;
        return true;
    }
    if (const FilterCommand* filter = filter_command(id)) {
        ReadStartupOptions();
        if (!process_browser) {
            state.enabled = false;
            return true;
        }
        const char* type = filter->type;
        if (id == ID_FILTER_REPEATING) {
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
    case ID_FILE_NEW:
    case ID_FILE_SAVE_AS:
        if (!is_local_installation())
            return enable(false);
        return false;
    case ID_FILE_PRINT:
        return enable(has_diagram());
    case ID_VIEW_SHORTCUT_BAR:
        return pane_check(0);
    case ID_VIEW_NAVIGATION_PANE:
        return pane_check(1);
    case ID_VIEW_WORK_PANE:
        return pane_check(2);
    case ID_VIEW_PROPERTIES_PANE:
        return pane_check(3);
    case ID_NAVIGATION_TABS_TOP:
        return radio(navigation && navigation->has_tabs_on_top());
    case ID_NAVIGATION_TABS_BOTTOM:
        return radio(navigation && !navigation->has_tabs_on_top());
    case ID_INFORMATION_TABS_TOP:
        return radio(information && information->has_tabs_on_top());
    case ID_INFORMATION_TABS_BOTTOM:
        return radio(information && !information->has_tabs_on_top());
    case ID_TAB_PROCESS:
        return enable(browser(false));
    case ID_REFRESH_ERP:
        return enable(browser(true));
    case ID_REFRESH_PXB:
        return enable(browser(false));
    case ID_ONLY_MAIN_PROCESSES: {
        if (!browser(false))
            return enable(false);
        OC_Document* doc = record();
        const std::string main =
            doc ? text_of(doc->get_settings(types::gct, {types::pmx, types::process}), keys::main)
                : std::string();
        return radio(!main.empty() && main != "0");
    }
    case ID_EXPAND_ALL:
    case ID_COLLAPSE_ALL: {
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
    case ID_ITEM_PROPERTIES: {
        cTreeNode* node = selected_node();
        return enable(node && text_of(node, keys::temporary_object).empty() && tree_visible());
    }
    case ID_ITEM_ROLES: {
        cTreeNode* node = selected_node();
        return enable(node &&
                      !is_any_of(node, {types::user_node, types::pxb_folder_node, types::role_node,
                                        types::url_node, types::process_url_node, types::help_node,
                                        types::support_app_node, types::subapplications_node,
                                        types::erp_node}) &&
                      tree_visible());
    }
    case ID_ACTUAL_SIZE:
        return enable(process && process->CanActualSize());
    case ID_ZOOM_IN:
        return enable(process && process->CanZoomIn());
    case ID_ZOOM_OUT:
        return enable(process && process->CanZoomOut());
    case ID_SHOW_PARENT_PROCESS:
        return enable(has_diagram() && process->HasParentProcess());
    case ID_SHOW_PROCESS_HEADER:
    case ID_SHOW_EXTERNAL_CODES:
        if (!browser(false) || !process)
            return enable(false);
        return radio(id == ID_SHOW_PROCESS_HEADER ? process->IsProcessHeaderShown()
                                                  : process->IsExternalCodeShown());
    case ID_PROCESS_ROLES:
        return enable(browser(false) && has_diagram());
    case ID_PROCESS_PROPERTIES:
        return enable(has_diagram());
    case ID_GO_BACK:
    case ID_GO_FORWARD: {
        HistoryView* history = information ? information->GetHistoryView() : nullptr;
        return enable(history &&
                      (id == ID_GO_BACK ? history->can_go_back() : history->can_go_forward()));
    }
    case ID_CHANGE_COMPANY:
    case ID_RUN_PROGRAM:
        return enable(browser(true));
    case ID_WINDOW_NEXT:
    case ID_WINDOW_PREVIOUS:
        return enable(ObjectCore::exists() && ObjectCore::instance().get_document_count() > 1);
    default:
        return false;
    }
}
