/*
 * Listens for three event types and answers each with a modal dialog run inside process. Each
 * request takes the same path: find the element, let has_members check it or tell the user why
 * there is nothing to show, build the caption, then run the dialog on the stack. The call returns
 * only when the dialog closes, so elements borrowed from the event stay valid for the whole run.
 */
#include <dialogs/ModalDialogController.h>

#include <dialogs/DialogHost.h>
#include <dialogs/DialogText.h>
#include <dialogs/DynamicPropertySheet.h>
#include <dialogs/RoleDialog.h>
#include <dialogs/SubApplDialog.h>

#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <document/pxbSubApplications.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <kesto/sElement.h>

#include <QApplication>

#include <string>

namespace {

// Rows first, then the way the element is missing: nothing there while connected, or offline.
// Answers true when the dialog should be shown.
bool has_members(DialogHost& host, const sElement* element, unsigned nothing, unsigned offline,
                 Prompt::Icon icon)
{
    // A null element and one without members are treated alike; only the connection state decides
    // which message follows.
    if (element && element->get_n_members() > 0)
        return true;
    show_message(host.GetConnectionState() != 0 ? nothing : offline, icon, host.main_window());
    return false;
}

// The object's name, a blank and the dialog's own title; without a name only the title, so that
// the caption does not begin with a blank.
std::string caption_of(const sElement* element, const char* key, unsigned title)
{
    const char* text = element->get_value(sKey(key)).get_string();
    const std::string name = text ? text : "";
    const std::string own = cResString(title).get_text();
    // A name "Order" with the title "Roles" gives "Order Roles"; an empty name gives "Roles".
    return name.empty() ? own : name + " " + own;
}

// A nested dialog (the roles of a sub-application) shows over the dialog that asked for it.
QWidget* dialog_parent(DialogHost& host)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return host.main_window();
}

} // namespace

ModalDialogController::ModalDialogController(DialogHost& host) : host(host)
{
    subscribe(types::view_properties, nullptr);
    subscribe(types::view_roles, nullptr);
    subscribe(types::show_subapps, nullptr);
}

ModalDialogController::~ModalDialogController()
{
    unsubscribeAll();
}

void ModalDialogController::process(sEvent& event)
{
    if (event.is_of_type(types::view_properties)) {
        // Help topic for an event that brings no topic of its own.
        int help_id = 210;
        if (sElement* help = event.get_member(types::show_help_on_object_type))
            help_id = static_cast<int>(help->get_value(keys::help_id_properties_dialog));
        show_properties(event.get_member(types::properties), help_id);
    } else if (event.is_of_type(types::view_roles)) {
        // The roles are taken by position, not by type as the properties are; an event without
        // members passes null, which has_members turns into a message.
        show_roles(event.get_n_members() > 0 ? event.get_member(0) : nullptr);
    } else if (event.is_of_type(types::show_subapps)) {
        show_subapps(event);
    }
}

void ModalDialogController::show_properties(sElement* properties, int help_id)
{
    if (!has_members(host, properties, string_ids::NoProperties, string_ids::OfflineProperties,
                     Prompt::Icon::information))
        return;
    DynamicPropertySheet sheet(host, caption_of(properties, "caption", string_ids::Properties),
                               properties, dialog_parent(host), 0);
    sheet.set_help_id(help_id);
    // The tabs must exist before DoModal, which does not create them.
    sheet.add_pages();
    static_cast<void>(sheet.DoModal());
}

void ModalDialogController::show_roles(sElement* roles)
{
    if (!has_members(host, roles, string_ids::NoRoles, string_ids::OfflineRoles,
                     Prompt::Icon::none))
        return;
    RoleDialog dialog(host, caption_of(roles, "caption", string_ids::Roles), dialog_parent(host));
    dialog.set_roles(roles);
    static_cast<void>(dialog.DoModal());
}

void ModalDialogController::show_subapps(sEvent& event)
{
    // The list comes from the publisher, not from the event. The cast gives null for a publisher
    // of another class, and the request is then dropped without a message.
    auto* object = dynamic_cast<pxbSubApplications*>(event.getPublisher());
    if (!object)
        return;
    sElement* list = object->get_subapplications();
    if (!has_members(host, list, string_ids::NoSubapplications, string_ids::OfflineSubapplications,
                     Prompt::Icon::none))
        return;
    SubApplDialog dialog(host, caption_of(list, "description", string_ids::Subapplications),
                         dialog_parent(host));
    // The dialog is handed the publisher; the list fetched above serves only for the check and the
    // caption.
    dialog.set_object(object);
    static_cast<void>(dialog.DoModal());
}
