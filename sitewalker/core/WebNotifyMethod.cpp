/*
 * Delivers the contents of a notify block to one of three places: a Weft linking object, a message
 * box of the control, or a method of an object that is already running. Each Notify override reads
 * the block's optional texts, turns them into a call and hands back a status code. The linking
 * path has a fixed order: both class ids are read, the application's class is logged in to unless
 * that was done before, and then the block's method character picks the call. Error boxes go
 * through ShowError, which reaches the control's window by way of the toolbar list.
 */
#include "WebNotifyMethod.h"

#include "AllowedClasses.h"
#include "ComHelpers.h"
#include "CursorDescriptor.h"
#include "DataSet.h"
#include "LoginManager.h"
#include "ToolbarListHost.h"
#include "WebAction.h"
#include "WebMultiToolbar.h"

#include <com/ComApi.h>
#include <com/ComPtr.h>
#include <com/NavigatorInterfaces.h>

#include <optional>

namespace {

// The pointer leads into the optional's own string, so the optional must outlive the call it is
// passed to. An absent text becomes null, which the receiver can tell from an empty one.
const char* c_text(const std::optional<std::string>& text)
{
    return text ? text->c_str() : nullptr;
}

// The tagged table text and headed value text of a data block; null texts where the block has
// no table record (and no value list without one). False when the block's texts are broken or
// too long for their headers: then nothing may be sent.
bool data_set_texts(const NotifyData& data, std::optional<std::string>& table_text,
                    std::optional<std::string>& value_text)
{
    if (!data.table_record)
        return true;
    TableRecord record;
    if (record.ReadFrom(*data.table_record) < 0)
        return false;
    table_text = record.ToTaggedText();
    if (!data.value_list)
        return true;
    ValueList values;
    if (values.ReadFrom(*data.value_list) < 0)
        return false;
    // A text that could not be made comes back as no value. The caller then treats it like a block
    // that does not parse and sends nothing.
    value_text = values.ToHeadedText();
    return value_text.has_value();
}

} // namespace

std::int32_t WebNotifyMethod::Notify(NotifyData&, IDispatch*)
{
    return 1;
}

void WebNotifyMethod::ShowError(std::int16_t code, unsigned style, const std::string& text,
                                long number) const
{
    // Without a list or a host the box is dropped; callers report the failure through their return
    // value as well.
    if (toolbars && toolbars->GetHost())
        toolbars->GetHost()->ShowErrorBox(code, style, text, number);
}

std::int32_t WebNotifyMethodCOM::Notify(NotifyData& data, IDispatch* control)
{
    // Both ids are read before an object is made, so a block with one unreadable id never gets as
    // far as the login.
    CLSID application_class, data_class;
    if (!AllowedClasses::FromText(data.application_class_id.value_or(std::string()),
                                  application_class)) {
        ShowError(-1015, error_box_stop, data.application_class_id.value_or(std::string()));
        return RPC_S_INVALID_STRING_UUID;
    }
    if (!AllowedClasses::FromText(data.data_class_id.value_or(std::string()), data_class)) {
        ShowError(-1015, error_box_stop, data.data_class_id.value_or(std::string()));
        return RPC_S_INVALID_STRING_UUID;
    }
    const char* application = c_text(data.application);
    const char* mode = c_text(data.mode);

    // The interface of a linking object; a class the machine does not allow is never made.
    const auto obtain = [&](const CLSID& clsid, const IID& iid, const char* name,
                            void** out) -> HRESULT {
        // The allow check comes first, so a refused class never reaches GetOrCreateObject. Refusal
        // and failed creation show the same -1010; the number passed along tells them apart.
        const HRESULT hr =
            AllowedClasses::IsAllowed(clsid) ? GetOrCreateObject(clsid, iid, out) : E_ACCESSDENIED;
        if (FAILED(hr))
            ShowError(-1010, error_box_stop, name, hr);
        return hr;
    };

    HRESULT result = S_OK;
    ComPtr<IWeftApp> app;
    // With the class already logged in, this block is skipped and `app` stays null, which case 'Z'
    // below has to allow for.
    if (!LoginManager::IsLoggedIn(application_class)) {
        if (FAILED(result =
                       obtain(application_class, IID_IWeftApp, "IID_IWeftApp", app.put_void())))
            return result;
        // The login, password and all, goes to the linking server of the class the block
        // names, and to no other process: an object that the class's server handed out for
        // another process's object, or one whose server no longer holds the class, gets none.
        if (!CoIsServedByClassServer(app.get(), application_class)) {
            ShowError(-1010, error_box_stop, "IID_IWeftApp", E_ACCESSDENIED);
            return E_ACCESSDENIED;
        }
        result = app->Login(c_text(data.login_name), c_text(data.login_password));
        // A failed login hands back its own code and leaves the class unlisted, so the next block
        // tries again.
        if (FAILED(result))
            return result;
        // Only a login that took keeps the next block from logging in again.
        LoginManager::Add(application_class);
    }

    // Declared outside the switch because cases '2' and '3' pass pointers into these strings,
    // which must last until the call returns.
    std::optional<std::string> table_text, value_text;
    switch (data.method) {
    case '1': {
        ComPtr<IWeftQuery> query;
        if (FAILED(result = obtain(data_class, IID_IWeftQuery, "IWeftQuery", query.put_void())))
            return result;
        result = query->StartApplication(application, c_text(data.arguments), mode);
        break;
    }
    case '2': {
        ComPtr<IWeftData> sink;
        if (FAILED(result = obtain(data_class, IID_IWeftData, "IWeftData", sink.put_void())))
            return result;
        // The texts are checked before the call, so a broken block ends in -1050 and E_FAIL with
        // nothing set on the sink.
        if (!data_set_texts(data, table_text, value_text)) {
            ShowError(-1050, error_box_stop);
            return E_FAIL;
        }
        result = sink->SetData(application, c_text(table_text), c_text(value_text), mode);
        break;
    }
    case '3': {
        ComPtr<WeftCursorData> cursors;
        if (FAILED(result = obtain(data_class, IID_WeftCursorData, "WeftCursorData",
                                   cursors.put_void())))
            return result;
        if (!data_set_texts(data, table_text, value_text)) {
            ShowError(-1050, error_box_stop);
            return E_FAIL;
        }
        CursorDescriptor descriptor;
        // The block's component id is put on the descriptor after its text has been read, and both
        // are written back together as the one BSTR that names the cursor.
        descriptor.ReadText(data.cursor_descriptor.value_or(std::string()));
        descriptor.SetComponentId(c_text(data.component_id));
        const VARIANT cursor = VARIANT::Bstr(descriptor.WriteTextWithComponent());
        // With a callback wanted, the control's automation object goes along as the receiver; it
        // may be null. The other arguments are the same in both calls.
        if (data.callback)
            result = cursors->OpenCursorWithCallback(control, 7, cursor, application,
                                                     c_text(table_text), c_text(value_text), mode);
        else
            result = cursors->OpenCursor(cursor, application, c_text(table_text),
                                         c_text(value_text), mode);
        break;
    }
    case 'Z':
        // `app` is set here only when this very block did the login; otherwise the object is
        // fetched now. What ShowMessage answers is dropped, so the result stays that of the login,
        // or S_OK without one.
        if (!app) {
            const HRESULT hr = obtain(application_class, IID_IWeftApp, "IWeftApp", app.put_void());
            if (FAILED(hr))
                return hr;
        }
        (void)app->ShowMessage(c_text(data.message));
        break;
    default:
        // An unknown method character ends here after the login and returns the login's result.
        break;
    }
    return result;
}

std::int32_t WebNotifyMethodInternal::Notify(NotifyData& data, IDispatch*)
{
    // 'Z' is the message method here as it is for the linking server; the 0 below does not tell
    // whether there was a host to show the box.
    if (data.method != 'Z')
        return E_FAIL;
    ShowError(-1055, error_box_information, data.message.value_or(std::string()));
    return 0;
}

std::int32_t WebNotifyMethodX::Notify(NotifyData& data, IDispatch*)
{
    CLSID clsid;
    if (!AllowedClasses::FromText(data.component_class_id.value_or(std::string()), clsid))
        return RPC_S_INVALID_STRING_UUID;
    if (!AllowedClasses::IsAllowed(clsid))
        return E_ACCESSDENIED;
    ComPtr<IUnknown> running;
    // GetActiveObject finds an object registered as running and starts none, so a component that
    // is not up yet gives a failure code instead of being launched.
    HRESULT hr = GetActiveObject(clsid, nullptr, running.put());
    if (FAILED(hr))
        return hr;
    ComPtr<IDispatch> component;
    if (FAILED(hr = running->QueryInterface(IID_IDispatch, component.put_void())))
        return hr;
    // The argument travels as a single BSTR; an absent name or argument goes as empty text.
    return InvokeByName(component.get(), data.method_name.value_or(std::string()), VT_EMPTY,
                        nullptr, {VARIANT::Bstr(data.argument.value_or(std::string()))});
}
