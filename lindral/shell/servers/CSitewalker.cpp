/*
 * Hosts a control's window inside a Qt widget and turns typed member functions into Automation
 * calls made by name. Property access goes through get and put, methods through call or
 * call_for_number, and these look the name up afresh with GetDispatchId before invoking. Two
 * pointers to the control are kept: the dispatch side, used for calls and replaceable through
 * set_control, and the hosting side, set by Create and used for sizing and teardown. Results of
 * Invoke are dropped, so a call that fails after its name was found is not reported.
 */
#include <shell/servers/CSitewalker.h>

#include <model/places/LogError.h>

#include <com/ComApi.h>

#include <QResizeEvent>

#include <algorithm>
#include <vector>

namespace {

VARIANT text(const std::string& value)
{
    return VARIANT::Bstr(value);
}

// Brings an answer to the type a getter reads. A value that cannot be changed to it gives an empty
// VARIANT, so the caller needs no error path of its own.
VARIANT converted(const VARIANT& value, VARTYPE vt)
{
    VARIANT out;
    if (FAILED(VariantChangeType(out, value, vt)))
        return VARIANT();
    return out;
}

} // namespace

CSitewalker::CSitewalker(QWidget* parent) : QWidget(parent) {}

CSitewalker::~CSitewalker()
{
    // Only a control made by Create has a hosting side to close. This runs before the QWidget
    // destructor, so the control's window ends while its parent widget still exists.
    if (windowed) {
        static_cast<void>(windowed->DestroyControlWindow());
        static_cast<void>(windowed->SetClientSite(nullptr));
    }
}

bool CSitewalker::Create(const QRect& area, QWidget* parent, int id)
{
    if (windowed)
        return false;
    ComPtr<IHostedControl> made;
    if (FAILED(CoCreateInstance(control_class, nullptr, CLSCTX_INPROC_SERVER, IID_IHostedControl,
                                made.put_void())))
        return false;
    // Both interfaces are obtained before the widget is touched, so a control without IDispatch
    // leaves this window's parent, name and place unchanged.
    ComPtr<IDispatch> dispatch;
    if (FAILED(made.as(dispatch)))
        return false;
    setParent(parent);
    setObjectName(QString::number(id));
    setGeometry(area);
    // The control gets its site before it is initialised and before its window is made, so the
    // site is there for both steps.
    static_cast<void>(made->SetClientSite(ComPtr<IControlSite>(new ParentWidgetSite(this)).get()));
    static_cast<void>(made->InitNew());
    // The area places this widget in its parent, while the control is placed within this widget.
    // An area at (10, 20) of 300 x 200 therefore gives the control (0, 0) and 300 x 200.
    if (FAILED(made->CreateControlWindow(this, 0, 0, area.width(), area.height()))) {
        static_cast<void>(made->SetClientSite(nullptr));
        return false;
    }
    // Stored only once the window exists: a failed Create leaves both pointers as they were and
    // may be tried again.
    windowed = made;
    hosted = dispatch;
    // Changing a widget's parent hides it in Qt, so it has to be shown again.
    QWidget::show();
    return true;
}

void CSitewalker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resize events can come while no control has been made.
    if (windowed)
        static_cast<void>(windowed->SetWindowRect(0, 0, width(), height()));
}

void CSitewalker::set_control(IDispatch* control)
{
    // Only the dispatch side changes; a control made by Create is still sized and closed through
    // windowed.
    hosted = ComPtr<IDispatch>(control);
}

DISPID CSitewalker::GetDispatchId(const char* name)
{
    DISPID id = DISPID_UNKNOWN;
    // A window without a control takes the same path as an unknown name. The other methods rely on
    // this: an id other than DISPID_UNKNOWN tells them that hosted can be used.
    if (!hosted ||
        FAILED(hosted->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id))) {
        LogError(27, 0);
        return DISPID_UNKNOWN;
    }
    return id;
}

VARIANT CSitewalker::get(const char* name)
{
    VARIANT result;
    const DISPID id = GetDispatchId(name);
    if (id == DISPID_UNKNOWN)
        return result;
    DISPPARAMS none;
    static_cast<void>(
        hosted->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &result));
    return result;
}

void CSitewalker::put(const char* name, VARIANT value)
{
    const DISPID id = GetDispatchId(name);
    if (id == DISPID_UNKNOWN)
        return;
    // Automation wants the new value of a property as a named argument with this reserved id,
    // hence one argument and one name. The value is this function's own copy, so its address holds
    // for the call.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params;
    params.rgvarg = &value;
    params.rgdispidNamedArgs = &named;
    params.cArgs = 1;
    params.cNamedArgs = 1;
    static_cast<void>(
        hosted->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr));
}

VARIANT CSitewalker::call(const char* name, std::initializer_list<VARIANT> args, bool* answered)
{
    VARIANT result;
    if (answered)
        *answered = false;
    const DISPID id = GetDispatchId(name);
    if (id == DISPID_UNKNOWN)
        return result;
    // Automation takes the arguments last first.
    std::vector<VARIANT> reversed(args.begin(), args.end());
    // For RedirectURL, given as url then mode, this puts mode in rgvarg[0] and url in rgvarg[1].
    std::reverse(reversed.begin(), reversed.end());
    DISPPARAMS params;
    params.rgvarg = reversed.empty() ? nullptr : reversed.data();
    params.cArgs = static_cast<unsigned>(reversed.size());
    static_cast<void>(
        hosted->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result));
    // True means that the name was found and the call made, not that Invoke succeeded.
    if (answered)
        *answered = true;
    return result;
}

std::int32_t CSitewalker::call_for_number(const char* name, std::initializer_list<VARIANT> args)
{
    bool answered = false;
    const VARIANT result = call(name, args, &answered);
    // An unknown name gives -1. An answer that does not convert to VT_I4 is read from an empty
    // VARIANT instead.
    return answered ? converted(result, VT_I4).lVal() : -1;
}

// The strings from here on are the control's own member names, resolved at run time: a misspelt
// one still compiles and shows only as a logged error.
void CSitewalker::SetSrc(const std::string& value) { put("src", text(value)); }
std::string CSitewalker::GetTarget() { return converted(get("target"), VT_BSTR).bstrVal(); }
void CSitewalker::SetTarget(const std::string& value) { put("target", text(value)); }
std::string CSitewalker::GetUsername() { return converted(get("username"), VT_BSTR).bstrVal(); }
void CSitewalker::SetUsername(const std::string& value) { put("username", text(value)); }
std::string CSitewalker::GetProtocolName()
{
    return converted(get("protocolName"), VT_BSTR).bstrVal();
}
void CSitewalker::SetAutoSize(std::int32_t value) { put("autoSize", VARIANT::I4(value)); }
void CSitewalker::SetLookType(std::int16_t value) { put("lookType", VARIANT::I2(value)); }
void CSitewalker::SetRequestSenderCLSID(const std::string& value)
{
    put("requestSenderCLSID", text(value));
}

// Methods without a numeric answer use call directly and do not ask whether the name was known.
void CSitewalker::GoToUrl(const VARIANT& url) { call("GoToUrl", {url}); }
void CSitewalker::GetNextDataAsync(const VARIANT& data, std::int32_t number)
{
    call("GetNextDataAsync", {data, VARIANT::I4(number)});
}
std::int32_t CSitewalker::RedirectURL(const std::string& url, std::int16_t mode)
{
    return call_for_number("RedirectURL", {text(url), VARIANT::I2(mode)});
}
void CSitewalker::Connect() { call("Connect", {}); }
std::int32_t CSitewalker::AddToolbar(const std::string& src, const std::string& target,
                                     const std::string& username,
                                     const std::string& protocol_name,
                                     const std::string& isapi_dll_path, std::int32_t version)
{
    return call_for_number("AddToolbar", {text(src), text(target), text(username),
                                          text(protocol_name), text(isapi_dll_path),
                                          VARIANT::I4(version)});
}
void CSitewalker::ActivateToolbar(std::int32_t toolbar)
{
    call("ActivateToolbar", {VARIANT::I4(toolbar)});
}
void CSitewalker::SetExternalMgr(IDispatch* manager)
{
    call("SetExternalMgr", {VARIANT::Dispatch(manager)});
}
void CSitewalker::RefreshToolbar(const std::string& toolbar)
{
    call("RefreshToolbar", {text(toolbar)});
}
std::int32_t CSitewalker::CallComponent(const std::string& a, const std::string& b,
                                        const std::string& c, const std::string& d,
                                        IDispatch* caller)
{
    return call_for_number("CallComponent",
                           {text(a), text(b), text(c), text(d), VARIANT::Dispatch(caller)});
}
void CSitewalker::SetActiveMode(std::int16_t mode) { call("SetActiveMode", {VARIANT::I2(mode)}); }
std::int32_t CSitewalker::AddToolbarSpecial(const std::string& a, const std::string& b)
{
    return call_for_number("AddToolbarSpecial", {text(a), text(b)});
}
