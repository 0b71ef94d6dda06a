#include <backend/TevoDispatchDriver.h>

#include <backend/ServerUsers.h>
#include <model/bus/NonCopyable.h>

#include <com/COleMessageFilter.h>
#include <com/ComApi.h>
#include <com/DispCall.h>

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace {

// The drivers of this copy bound to one server, and whether one of them created it. Kept while a
// driver holds the server, so the mark goes with it: a server that the user starts later is
// another one, whatever its class. What other copies of the program know of the server is kept
// by server_users.
struct ServerUse
{
    int users = 0;
    bool created = false;
};

std::map<std::string, ServerUse>& server_uses()
{
    static std::map<std::string, ServerUse> uses;
    return uses;
}

// The server of the object: the unique bus name of its process, which every copy of the program
// sees alike; an object of this process is its own server.
std::string server_of(IDispatch* object)
{
    ComPtr<IUnknown> unknown;
    IUnknown* identity = object;
    if (SUCCEEDED(object->QueryInterface(IID_IUnknown, unknown.put_void())) && unknown)
        identity = unknown.get();
    const std::string name = CoGetServerName(identity);
    if (!name.empty())
        return name;
    char text[32];
    std::snprintf(text, sizeof text, "local %p", static_cast<const void*>(identity));
    return text;
}

bool is_remote(const std::string& server)
{
    return !server.empty() && server.front() == ':';
}

// Every call that reaches the server runs with the not-responding handling on, so that the
// user may stop waiting for a server that does not answer; it is put back as it was after.
class NotRespondingHandling : NonCopyable
{
public:
    NotRespondingHandling() : filter(COleMessageFilter::Registered())
    {
        if (filter) {
            was_on = filter->IsNotRespondingDialogEnabled();
            filter->EnableNotRespondingDialog(true);
        }
    }
    ~NotRespondingHandling()
    {
        // The filter may have been replaced while the call waited.
        if (filter && filter == COleMessageFilter::Registered())
            filter->EnableNotRespondingDialog(was_on);
    }

private:
    COleMessageFilter* filter;
    bool was_on = false;
};

// The IDispatch of the object that `call` hands back into its argument, called with the
// not-responding handling on; null when the call fails or the object has none.
template <class Call> ComPtr<IDispatch> dispatch_of(Call call)
{
    ComPtr<IUnknown> made;
    {
        const NotRespondingHandling handling;
        if (FAILED(call(made)) || !made)
            return {};
    }
    ComPtr<IDispatch> object;
    if (FAILED(made.as(object)) || !object)
        return {};
    return object;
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
    if (use != uses.end() && --use->second.users <= 0) {
        uses.erase(use);
        if (is_remote(server))
            server_users::leave(bus, server);
    }
}

bool TevoDispatchDriver::attach_running(const CLSID& clsid)
{
    ComPtr<IDispatch> object = dispatch_of(
        [&](ComPtr<IUnknown>& running) { return GetActiveObject(clsid, nullptr, running.put()); });
    if (!object)
        return false;
    bind(std::move(object), false);
    return true;
}

bool TevoDispatchDriver::create(const CLSID& clsid)
{
    ComPtr<IDispatch> object = dispatch_of([&](ComPtr<IUnknown>& created) {
        return CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, created.put_void());
    });
    if (!object)
        return false;
    bind(std::move(object), true);
    return true;
}

void TevoDispatchDriver::bind(ComPtr<IDispatch> object, bool created)
{
    dispatch = std::move(object);
    server = server_of(dispatch.get());
    bus = CoGetServerBus(dispatch.get());
    ServerUse& use = server_uses()[server];
    const bool first = use.users == 0;
    ++use.users;
    use.created = use.created || created;
    if (is_remote(server) && (first || created))
        server_users::enter(bus, server, created);
}

bool TevoDispatchDriver::may_quit() const
{
    if (!dispatch)
        return false;
    const auto& uses = server_uses();
    const auto use = uses.find(server);
    if (use == uses.end())
        return false;
    const bool only_user = use->second.users == 1;
    if (!is_remote(server))
        return use->second.created && only_user;
    return server_users::may_quit(bus, server, use->second.created, only_user);
}

int TevoDispatchDriver::get_long(DISPID member)
{
    VARIANT value;
    {
        const NotRespondingHandling handling;
        check(DispGetProperty(dispatch.get(), member, value));
    }
    return coerced(value, VT_I4).lVal();
}

std::string TevoDispatchDriver::get_text(DISPID member)
{
    VARIANT value;
    {
        const NotRespondingHandling handling;
        check(DispGetProperty(dispatch.get(), member, value));
    }
    return coerced(value, VT_BSTR).bstrVal();
}

int TevoDispatchDriver::get_timeout()
{
    return get_long(ids.timeout);
}

void TevoDispatchDriver::set_timeout(int n)
{
    const NotRespondingHandling handling;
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

void TevoDispatchDriver::get_answers(int& error_code, std::string& reply, std::string& return_value)
{
    std::vector<VARIANT> values;
    std::vector<HRESULT> results;
    {
        const NotRespondingHandling handling;
        DispGetProperties(dispatch.get(), {ids.error_code, ids.reply, ids.return_value}, values,
                          results);
    }
    // The first failure counts, as if the reads behind it had not been made.
    for (const HRESULT hr : results)
        check(hr);
    const int code = coerced(values[0], VT_I4).lVal();
    std::string text = coerced(values[1], VT_BSTR).bstrVal();
    std::string value = coerced(values[2], VT_BSTR).bstrVal();
    error_code = code;
    reply = std::move(text);
    return_value = std::move(value);
}

int TevoDispatchDriver::execute(const std::string& library, const std::string& function_text)
{
    VARIANT result;
    {
        const NotRespondingHandling handling;
        check(DispCallMethod(dispatch.get(), ids.execute,
                             {VARIANT::Bstr(library), VARIANT::Bstr(function_text)}, &result));
    }
    return coerced(result, VT_I4).lVal();
}

void TevoDispatchDriver::quit()
{
    const NotRespondingHandling handling;
    check(DispCallMethod(dispatch.get(), ids.quit, {}));
}
