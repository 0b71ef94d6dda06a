#include <backend/TevoDispatchDriver.h>

#include <com/ComApi.h>
#include <com/DispCall.h>

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace {

// The drivers bound to one server object, and whether one of them created it. Kept while a driver
// holds the object, so the mark goes with the object: a server that the user starts later is
// another object, whatever its class.
struct ServerUse
{
    int users = 0;
    bool created = false;
};

std::map<const IUnknown*, ServerUse>& server_uses()
{
    static std::map<const IUnknown*, ServerUse> uses;
    return uses;
}

// The object's identity: its IUnknown, which stays valid while a driver holds the object.
const IUnknown* identity_of(IDispatch* object)
{
    ComPtr<IUnknown> unknown;
    if (FAILED(object->QueryInterface(IID_IUnknown, unknown.put_void())) || !unknown)
        return object;
    return unknown.get();
}

std::string describe(HRESULT hr)
{
    char text[64];
    std::snprintf(text, sizeof text, "automation call failed: 0x%08x", static_cast<unsigned>(hr));
    return text;
}

void check(HRESULT hr)
{
    if (FAILED(hr))
        throw TevoAutomationError(hr);
}

VARIANT coerced(const VARIANT& value, VARTYPE vt)
{
    VARIANT out;
    check(VariantChangeType(out, value, vt));
    return out;
}

} // namespace

TevoAutomationError::TevoAutomationError(HRESULT code)
    : std::runtime_error(describe(code)), hr(code)
{
}

TevoDispatchDriver::~TevoDispatchDriver()
{
    if (!dispatch)
        return;
    auto& uses = server_uses();
    const auto use = uses.find(server);
    if (use != uses.end() && --use->second.users <= 0)
        uses.erase(use);
}

bool TevoDispatchDriver::attach_running(const CLSID& clsid)
{
    ComPtr<IUnknown> running;
    if (FAILED(GetActiveObject(clsid, nullptr, running.put())) || !running)
        return false;
    ComPtr<IDispatch> object;
    if (FAILED(running.as(object)) || !object)
        return false;
    bind(std::move(object), false);
    return true;
}

bool TevoDispatchDriver::create(const CLSID& clsid)
{
    ComPtr<IUnknown> created;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, created.put_void())) ||
        !created)
        return false;
    ComPtr<IDispatch> object;
    if (FAILED(created.as(object)) || !object)
        return false;
    bind(std::move(object), true);
    return true;
}

void TevoDispatchDriver::bind(ComPtr<IDispatch> object, bool created)
{
    dispatch = std::move(object);
    server = identity_of(dispatch.get());
    ServerUse& use = server_uses()[server];
    ++use.users;
    use.created = use.created || created;
}

bool TevoDispatchDriver::may_quit() const
{
    if (!dispatch)
        return false;
    const auto& uses = server_uses();
    const auto use = uses.find(server);
    return use != uses.end() && use->second.created && use->second.users == 1;
}

int TevoDispatchDriver::get_long(DISPID member)
{
    VARIANT value;
    check(DispGetProperty(dispatch.get(), member, value));
    return coerced(value, VT_I4).lVal();
}

std::string TevoDispatchDriver::get_text(DISPID member)
{
    VARIANT value;
    check(DispGetProperty(dispatch.get(), member, value));
    return coerced(value, VT_BSTR).bstrVal();
}

int TevoDispatchDriver::get_timeout()
{
    return get_long(ids.timeout);
}

void TevoDispatchDriver::set_timeout(int n)
{
    check(DispPutProperty(dispatch.get(), ids.timeout, VARIANT::I4(n)));
}

int TevoDispatchDriver::get_error_code()
{
    return get_long(ids.error_code);
}

std::string TevoDispatchDriver::get_return_value()
{
    return get_text(ids.return_value);
}

std::string TevoDispatchDriver::get_reply()
{
    return get_text(ids.reply);
}

int TevoDispatchDriver::execute(const std::string& library, const std::string& function_text)
{
    VARIANT result;
    check(DispCallMethod(dispatch.get(), ids.execute,
                         {VARIANT::Bstr(library), VARIANT::Bstr(function_text)}, &result));
    return coerced(result, VT_I4).lVal();
}

void TevoDispatchDriver::quit()
{
    check(DispCallMethod(dispatch.get(), ids.quit, {}));
}
