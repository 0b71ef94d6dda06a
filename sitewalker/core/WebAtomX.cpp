/*
 * Lets atoms and folders be served by a component, with the portal page as fallback. Init splits
 * the component's class and method off the parameters. A menu command edits a one-time copy of
 * what remains and calls Execute, which takes that copy, calls the component and asks the server
 * for the page only if the call fails or, for a folder, is skipped.
 */
#include "WebAtomX.h"

#include "AtomRecord.h"
#include "UrlHelpers.h"
#include "WebAction.h"

#include <com/HResult.h>

namespace {

// Removes every "key=value" from the text; the "&" around each stays.
void remove_every(std::string& text, const std::string& item)
{
    // An empty item would be found at once and erase nothing, so the loop would not end.
    if (item.empty())
        return;
    // The search goes on from the same position, since the text behind it has moved up:
    // "a=1&GUID=x&b=2" becomes "a=1&&b=2".
    for (std::size_t at = text.find(item); at != std::string::npos; at = text.find(item, at))
        text.erase(at, item.size());
}

// The TopicID of each "New Item" command, from the first on.
constexpr long new_item_topics[] = {3, 99, 1, 5, 2, 10, 4, 6, 11, 13, 98};

} // namespace

ComponentCall::ComponentCall() : notify_method(std::make_unique<WebNotifyMethodX>(nullptr)) {}

void ComponentCall::Init(const std::string& parameters)
{
    component_parameters = parameters;
    std::string value;
    if (GetQueryParam(component_parameters, "GUID", value)) {
        class_id = value;
        remove_every(component_parameters, "GUID=" + value);
    } else {
        class_id = default_class_id;
    }
    value.clear();
    if (GetQueryParam(component_parameters, "MNAME", value)) {
        method_name = value;
        remove_every(component_parameters, "MNAME=" + value);
    } else {
        method_name = default_method;
    }
}

// Pending parameters serve one execution and are then dropped; the next one is back to the
// component's own text.
std::string ComponentCall::TakeText()
{
    std::string text = pending_parameters.empty() ? component_parameters : pending_parameters;
    pending_parameters.clear();
    return text;
}

bool ComponentCall::Call(const std::string& text)
{
    NotifyData data;
    data.component_class_id = class_id;
    data.method_name = method_name;
    data.argument = text;
    return SUCCEEDED(notify_method->Notify(data, nullptr));
}

// Starts a fresh copy, so edits for one command do not reach component_parameters. The reference
// stays meant for editing until TakeText empties it.
std::string& ComponentCall::Prepare()
{
    pending_parameters = component_parameters;
    RemoveQueryParam(pending_parameters, "RSRC_MENU");
    return pending_parameters;
}

bool WebAtomX::Execute(const char* url, const char* rest, std::int8_t mode, IDispatch* manager)
{
    const std::string text = component.TakeText();
    if (component.Call(text))
        return true;
    // The component refused, so the server gets the same text as the extra query of the page
    // request.
    SetExtraQuery(text.c_str());
    return WebAtom::Execute(url, rest, mode, manager);
}

void WebAtomX::OnMenuCommand(int command_id)
{
    std::string& pending = component.Prepare();
    switch (command_id) {
    case ID_ATOM_EDIT_ITEM:
        SetQueryParamNumber(pending, "Action", 2);
        break;
    case ID_ATOM_DUPLICATE_ITEM:
        SetQueryParamNumber(pending, "Action", 5);
        break;
    default:
        return;
    }
    (void)Execute(nullptr, nullptr, 0, nullptr);
}

bool WebFolderX::Execute(const char* url, const char* rest, std::int8_t mode, IDispatch* manager)
{
    const std::string text = component.TakeText();
    std::string& own = GetParameters();
    // Three states: with RCLICK the component is called and success moves the folder to YES; with
    // YES the component is skipped and the page requested; with neither the component is called
    // and nothing changes. A failed call under RCLICK keeps that state.
    const bool rclick = own.find("PORTAL_EDITOR=RCLICK") != std::string::npos;
    const bool editing = own.find("PORTAL_EDITOR=YES") != std::string::npos && !rclick;
    if (!editing && component.Call(text)) {
        if (rclick)
            SetQueryParam(own, "PORTAL_EDITOR", "YES");
        return true;
    }
    SetExtraQuery(text.c_str());
    return WebFolder::Execute(url, rest, mode, manager);
}

void WebFolderX::OnMenuCommand(int command_id)
{
    std::string& pending = component.Prepare();
    // Has to run before the chain below: it sets RCLICK, so that Execute calls the component even
    // if the folder was at YES, and continues as the add command, Action 3.
    if (command_id == ID_ATOM_NEW_CHANNEL) {
        SetQueryParam(GetParameters(), "PORTAL_EDITOR", "RCLICK");
        command_id = ID_ATOM_ADD_CHANNEL;
    }
    if (command_id == ID_ATOM_EDIT_CHANNEL) {
        SetQueryParamNumber(pending, "Action", 1);
    } else if (command_id == ID_ATOM_ROLE_DEFINITION) {
        SetQueryParamNumber(pending, "ModulID", 2);
        SetQueryParamNumber(pending, "ItemID", 2);
    } else if (command_id == ID_ATOM_ADD_CHANNEL) {
        SetQueryParamNumber(pending, "Action", 3);
        SetQueryParam(pending, "ChannelID", "");
    } else if (command_id >= ID_ATOM_FIRST_NEW_ITEM && command_id <= ID_ATOM_LAST_NEW_ITEM) {
        // The offset from the first id is the index: the first command gives topic 3, the third
        // topic 1. The id range must not grow beyond the table's eleven entries.
        SetQueryParamNumber(pending, "TopicID",
                            new_item_topics[command_id - ID_ATOM_FIRST_NEW_ITEM]);
        SetQueryParamNumber(pending, "Action", 4);
        SetQueryParam(pending, "ItemID", "");
    } else if (command_id == ID_ATOM_IMPORT_ITEM) {
        // Topic 13 is also the tenth new item; Action 6 instead of 4 tells the import apart.
        SetQueryParamNumber(pending, "Action", 6);
        SetQueryParam(pending, "ItemID", "");
        SetQueryParamNumber(pending, "TopicID", 13);
    }
    (void)Execute(nullptr, nullptr, 0, nullptr);
}
