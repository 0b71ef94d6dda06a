#include <panes/lxTreeCtrl.h>
#include <panes/MenuFacts.h>

#include <shell/CommandIds.h>

#include <model/nodes/lxNode.h>
#include <model/nodes/lxTree.h>

#include <shell/PaneHost.h>

#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/CoreObject.h>
#include <model/core/lxEvent.h>
#include <model/status/cWaitCursor.h>

#include <platform/PopupMenu.h>

#include <shell/CLindralMenu.h>

#include <model/core/DocumentCore.h>
#include <model/core/sElementCopier.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <kesto/sElementFactory.h>

#include <QGuiApplication>

#include <cstring>
#include <memory>
#include <string>

namespace {

CoreObject* object_of(lxNode* node)
{
    return node ? dynamic_cast<CoreObject*>(node->get_core_object()) : nullptr;
}

// A section of the properties: "label" and, as members, rows.
sElement* add_section(sElement* properties, unsigned label)
{
    auto* section = new sElement(sType());
    set_attribute(section, keys::label, cResString(label).get_text());
    if (properties->insert(section) != 0) {
        delete section;
        return nullptr;
    }
    return section;
}

void add_row(sElement* section, unsigned label, const std::string& code,
             const std::string& description)
{
    auto* row = new sElement(sType());
    set_attribute(row, keys::label, cResString(label).get_text());
    set_attribute(row, keys::code, code);
    set_attribute(row, keys::description, description);
    if (section->insert(row) != 0)
        delete row;
}

// Copies of the members of the first member of the object's properties, as rows.
void add_object_rows(sElement* section, CoreObject* object)
{
    sElement* properties = object->get_properties();
    sElement* first = properties ? properties->get_member(0) : nullptr;
    if (!first)
        return;
    sElementFactory plain;
    for (int i = 0; i < first->get_n_members(); ++i) {
        sElementCopier copier(section, &plain);
        first->get_member(i)->apply_and_recurse(copier);
    }
}

CoreObject* object_at(sElement* node)
{
    auto* work_node = dynamic_cast<lxNode*>(node);
    return work_node ? object_of(work_node) : nullptr;
}

} // namespace

lxTreeCtrl::lxTreeCtrl(QWidget* parent) : cTreeCtrl(parent)
{
    install_menu_facts();
    if (!lxNode::menu_shower().get())
        lxNode::menu_shower().install(&lxTreeCtrl::show_node_menu);
}

void lxTreeCtrl::set_tree(lxTree* new_tree)
{
    tree = new_tree;
    cTreeCtrl::set_tree(new_tree);
}

void lxTreeCtrl::forget_tree(cTree* dying)
{
    if (static_cast<cTree*>(tree) == dying)
        tree = nullptr;
    cTreeCtrl::forget_tree(dying);
}

void lxTreeCtrl::show_node_menu(lxNode* node, void* window, int x, int y)
{
    PopupMenu menu;
    if (!node || !CLindralMenu::load_for_element(dynamic_cast<const sElement*>(node->get_core_object()), menu))
        return;
    const int chosen = menu.TrackPopupMenu(x, y);
    if (auto* owner = dynamic_cast<cTreeCtrl*>(static_cast<QWidget*>(window)))
        owner->OnCommand(chosen);
}

lxNode* lxTreeCtrl::get_selected_node() const
{
    if (tree)
        if (auto* node = dynamic_cast<lxNode*>(tree->get_selected_node()))
            return node;
    return dynamic_cast<lxNode*>(node_of(currentItem()));
}

void lxTreeCtrl::OnOpenTreeItem()
{
    cWaitCursor wait;
    if (lxNode* node = get_selected_node())
        node->open();
}

void lxTreeCtrl::OnProperties()
{
    if (CoreObject* object = object_of(get_selected_node()))
        object->show_properties();
}

void lxTreeCtrl::OnRoles()
{
    if (CoreObject* object = object_of(get_selected_node()))
        object->show_roles();
}

void lxTreeCtrl::OnCreateShortcut()
{
    lxNode* node = get_selected_node();
    lxEvent::publish_with_member(
        *this, types::create_shortcut_event,
        std::unique_ptr<sElement>(node ? node->make_activation_element() : nullptr));
}

void lxTreeCtrl::OnFind()
{
    lxNode* node = get_selected_node();
    if (!node)
        return;
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(Qt::ArrowCursor);
    if (PaneHost* host = PaneHost::of(this))
        host->ShowSearchDialog(node);
}

void lxTreeCtrl::OnChangeCompany()
{
    if (DocumentCore* core = document_core().get())
        if (OC_Document* record = core->get_active_record())
            core->update_company(record);
}

void lxTreeCtrl::OnRefreshAll()
{
    lxEvent event(types::refresh_all_event);
    publish(event);
}

void lxTreeCtrl::OnRefresh()
{
    CoreObject* object = object_of(get_selected_node());
    if (!object)
        return;
    const sType* kind = object->is_of_type(types::erp_root)     ? &types::refresh_erp_event
                        : object->is_of_type(types::pxb_folder) ? &types::refresh_pxb_event
                                                                : nullptr;
    if (!kind)
        return;
    lxEvent event{*kind};
    object->add_context(&event);
    object->publish(event);
}

void lxTreeCtrl::OnShowParentProcess()
{
    CoreObject* object = object_of(get_selected_node());
    if (object && object->is_of_type(types::process))
        object->show_parent_process();
}

void lxTreeCtrl::build_properties()
{
    DocumentCore* core = document_core().get();
    OC_Document* record = core ? core->get_active_record() : nullptr;
    auto settings = [&](const sType& kind, std::initializer_list<sType> path) -> sElement* {
        return core ? core->get_record_settings(record, kind, path) : nullptr;
    };
    const std::string options =
        text_of(settings(types::sct, {types::general, types::user_startup_options}),
                keys::user_startup_options);
    const bool process_browser = options.find("PB") != std::string::npos;
    const bool erp_menus = options.find("MB") != std::string::npos;

    sEvent event(types::view_properties);
    sElement properties(types::properties);
    set_attribute(&properties, keys::caption, "");

    if (CoreObject* user = core ? object_at(core->get_user_node(record)) : nullptr)
        if (sElement* general = add_section(&properties, string_ids::General))
            add_object_rows(general, user);

    CoreObject* pxb = process_browser && core ? object_at(core->get_pxb_root(record)) : nullptr;
    if (pxb)
        if (sElement* section = add_section(&properties, string_ids::ProcessBrowserDescription)) {
            add_object_rows(section, pxb);
            sElement* dataset = settings(types::sct, {types::pmx, types::dataset});
            const struct
            {
                unsigned label;
                const sKey& code;
                const sKey& description;
            } rows[] = {
                {string_ids::Company, keys::company, keys::company_description},
                {string_ids::ModelLabel, keys::model, keys::model_description},
                {string_ids::VersionLabel, keys::version, keys::version_description},
                {string_ids::OptimizationPhase, keys::optimization_phase, keys::phase_description}};
            for (const auto& row : rows)
                add_row(section, row.label, text_of(dataset, row.code),
                        text_of(dataset, row.description));
        }

    CoreObject* erp = erp_menus && core ? object_at(core->get_erp_root(record)) : nullptr;
    if (erp)
        if (sElement* section = add_section(&properties, string_ids::ErpRootDescription))
            add_object_rows(section, erp);

    sElement* link = settings(types::gct, {types::tdn});
    if (link && number_of(link, keys::enabled) == 1)
        if (sElement* section = add_section(&properties, string_ids::PullAndLink)) {
            sElement* server = settings(types::sct, {types::tdn});
            add_row(section, string_ids::HostName, text_of(server, keys::server), "");
            add_row(section, string_ids::UserName, text_of(link, keys::user), "");
            add_row(section, string_ids::PortLabel, text_of(server, keys::port), "");
            add_row(section, string_ids::StartMode, text_of(link, keys::mode),
                    cResString(number_of(link, keys::mode) == 0 ? string_ids::WebPage
                                                                : string_ids::TevoSession)
                        .get_text());
        }

    sElementFactory plain;
    sElementCopier copier(&event, &plain);
    properties.apply_and_recurse(copier);
    publish(event);
}

bool lxTreeCtrl::edit(const QModelIndex&, EditTrigger, QEvent*)
{
    return false;
}

bool lxTreeCtrl::OnCommand(int id)
{
    if (id == command_id::HideNavigationPane) {
        if (PaneHost* host = PaneHost::of(this))
            host->TogglePane(Pane::navigation);
        return true;
    }
    // The tree commands run under a wait cursor; the pane toggle and the base control's
    // commands (which may ask first) do not.
    static const struct
    {
        int id;
        void (lxTreeCtrl::*run)();
    } commands[] = {{command_id::OpenTreeItem, &lxTreeCtrl::OnOpenTreeItem},
                    {command_id::FindFromHere, &lxTreeCtrl::OnFind},
                    {command_id::Properties, &lxTreeCtrl::OnProperties},
                    {command_id::ChangeCompany, &lxTreeCtrl::OnChangeCompany},
                    {command_id::RefreshAll, &lxTreeCtrl::OnRefreshAll},
                    {command_id::RefreshItem, &lxTreeCtrl::OnRefresh},
                    {command_id::Roles, &lxTreeCtrl::OnRoles},
                    {command_id::ShowParentProcess, &lxTreeCtrl::OnShowParentProcess},
                    {command_id::DocumentProperties, &lxTreeCtrl::build_properties},
                    {command_id::CreateShortcut, &lxTreeCtrl::OnCreateShortcut}};
    for (const auto& command : commands)
        if (command.id == id) {
            cWaitCursor wait;
            (this->*command.run)();
            return true;
        }
    return cTreeCtrl::OnCommand(id);
}

void lxTreeCtrl::click_selected_item()
{
    if (lxNode* node = get_selected_node())
        static_cast<void>(node->on_selected());
}

