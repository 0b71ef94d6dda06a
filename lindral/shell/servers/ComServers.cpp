/*
 * Serves two COM classes: one forwards a session start to the active document's back-end link, the
 * other turns a requested page address into an event published inside the program. Calls come
 * through the interface slots or by name; Invoke unpacks named calls and passes them to the same
 * methods, so the limits on length and content sit in the methods that act. Live objects and
 * server locks are passed on to the application's lock services. Class objects are registered and
 * revoked in pairs, and the registry keys are written and removed from the same scripts.
 */
#include <shell/servers/ComServers.h>

#include <backend/lxLink_ERP.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sPublisher.h>
#include <model/core/lxEvent.h>
#include <model/status/UserNotice.h>
#include <model/status/cWaitCursor.h>

#include <com/ComApi.h>
#include <com/DispatchObject.h>

#include <platform/RegKey.h>

#include <QtGlobal>

#include <cstring>

namespace {

constexpr const char* weft_prog_id = "Lindral.Weft.1";
constexpr const char* weft_independent_prog_id = "Lindral.Weft";
constexpr const char* weft_description = "Weft Class";
constexpr CLSID weft_app_id = make_guid("94A37A51-B527-11D2-B913-00105AAFE402");
constexpr GUID weft_type_library = make_guid("94A37A50-B527-11D2-B913-00105AAFE402");
constexpr GUID server_app_id = make_guid("5CB636BA-1287-11D3-8285-00104B7E7DD1");

// Dispatch ids of the Weft members; the navigator calls them through the slots, other callers
// by name.
enum WeftMember : DISPID { login = 1, show_message, set_data, start_application };
const std::vector<DispatchMember> weft_members = {{"Login", login},
                                                  {"ShowMessage", show_message},
                                                  {"SetData", set_data},
                                                  {"StartApplication", start_application}};
constexpr DISPID navigate_member = 1;
const std::vector<DispatchMember> navigate_members = {{"Navigate", navigate_member}};

// A text of a call from outside that could end its quotes or break the back end's line.
bool fits_in_a_call(const char* text)
{
    // A null text fits because StartApplication forwards it as an empty one.
    if (!text)
        return true;
    for (const char* at = text; *at; ++at) {
        // Taken as unsigned so that bytes from 0x80 up, as in UTF-8 letters, do not turn negative
        // and count as control characters. A tab (0x09) is refused, a space (0x20) passes.
        const unsigned char c = static_cast<unsigned char>(*at);
        if (c == '"' || c < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

// The longest text a served object takes in to forward (a session code, its arguments, a
// page address, a user name): a longer text is refused at once rather than handed on to the
// back end or a page.
constexpr std::size_t MaxForwardedText = MaxCallText;

// The call's string arguments, in order; DISP_E_BADPARAMCOUNT or DISP_E_TYPEMISMATCH when
// they are not `count` texts, E_INVALIDARG when one is longer than MaxForwardedText.
HRESULT string_arguments(const IID& riid, WORD flags, DISPPARAMS* params, std::size_t count,
                         std::vector<std::string>& texts)
{
    std::vector<VARIANT> args;
    HRESULT hr = com_detail::unpack_arguments(riid, flags, params, args);
    if (FAILED(hr))
        return hr;
    // The match is exact: a call that leaves out a trailing argument is refused, not filled up.
    if (args.size() != count)
        return DISP_E_BADPARAMCOUNT;
    for (std::size_t i = 0; i < count; ++i) {
        VARIANT text;
        hr = com_detail::coerce_argument(args, i, VT_BSTR, text);
        if (FAILED(hr))
            return hr;
        // Texts are added as they pass, so after a failure the vector may hold the earlier ones.
        // It is meant to be read only on S_OK.
        texts.push_back(text.bstrVal());
        if (texts.back().size() > MaxForwardedText)
            return E_INVALIDARG;
    }
    return S_OK;
}

// A class object while the COM layer has it registered: one reference of it and the cookie.
struct ClassRegistration
{
    // Non-null is the one mark of a live registration. It is set together with the cookie, and
    // only after COM has accepted the object.
    IUnknown* object = nullptr;
    DWORD cookie = 0;

    bool is_registered() const { return object != nullptr; }
    // Registers `made` under `clsid`, taking the caller's reference; when that fails the reference
    // is released and the failure returned.
    HRESULT add(const CLSID& clsid, IUnknown* made, DWORD flags)
    {
        DWORD made_cookie = 0;
        const HRESULT hr =
            CoRegisterClassObject(clsid, made, CLSCTX_LOCAL_SERVER, flags, &made_cookie);
        if (FAILED(hr)) {
            // This may be the last reference, so the caller must not touch the object after a
            // failure. The members stay unset and a later add can be tried.
            made->Release();
            return hr;
        }
        object = made;
        cookie = made_cookie;
        return hr;
    }
    // Revokes the registration and releases the reference.
    void revoke()
    {
        // The class object is withdrawn from COM before its reference is released, so it is still
        // alive while COM can hand it out. Both members end cleared, which makes a second revoke
        // do nothing.
        if (cookie)
            static_cast<void>(CoRevokeClassObject(cookie));
        cookie = 0;
        if (object)
            object->Release();
        object = nullptr;
    }
};

ClassRegistration weft_registration;
ClassRegistration navigate_registration;
CSiteWalkNavigate* last_callback = nullptr; // one reference
// Counts the locks taken through CSiteWalkNavigateFactory only.
std::atomic<long> server_locks{0};

// Applies one key of a script below `parent`.
void apply_key(RegKey& parent, const RegistryScriptKey& key)
{
    // Deleting first keeps values and sub-keys of an earlier registration from surviving beside
    // the new ones.
    if (key.always_replace)
        static_cast<void>(parent.DeleteKey(key.name));
    RegKey made;
    // A key that cannot be made loses its values and sub-keys too, while its neighbours in the
    // script are still written.
    if (made.Create(parent, key.name) != ERROR_SUCCESS) {
        qWarning("lindral: the key %s cannot be written", key.name.c_str());
        return;
    }
    // The empty name addresses the key's default value; a script key without a value leaves that
    // unset.
    if (!key.value.empty())
        static_cast<void>(made.SetString("", key.value));
    for (const auto& [name, value] : key.values)
        static_cast<void>(made.SetString(name, value));
    for (const RegistryScriptKey& sub : key.keys)
        apply_key(made, sub);
}

// Removes what one key of a script wrote: the key whole, or for a key that is never removed,
// its scripted sub-keys.
void remove_key(RegKey& parent, const RegistryScriptKey& key)
{
    if (!key.never_remove) {
        static_cast<void>(parent.DeleteKey(key.name));
        return;
    }
    RegKey kept;
    // Opened, not created, so that removal does not leave behind a key that was not there before.
    if (kept.Open(parent, key.name, RegAccess::All) != ERROR_SUCCESS)
        return;
    for (const RegistryScriptKey& sub : key.keys)
        remove_key(kept, sub);
}

RegKey classes_root()
{
    RegKey root;
    // Failure is told by a closed key, which the caller has to test with is_open.
    if (root.Create(HKEY_CLASSES_ROOT, "") != ERROR_SUCCESS)
        root.Close();
    return root;
}

} // namespace

Service<std::function<lxLink*()>>& active_query_link()
{
    // The document is asked for at each call, not once, so the answer follows a change of the
    // active document. It is null while there is none.
    static Service<std::function<lxLink*()>> service([]() -> lxLink* {
        OC_Document* document = ObjectCore::instance().get_active_document();
        return document ? &document->get_erp_link() : nullptr;
    });
    return service;
}

Service<std::function<void(bool)>>& application_lock()
{
    // Starts without a function; locking and unlocking then have no effect.
    static Service<std::function<void(bool)>> service;
    return service;
}

Service<std::function<long()>>& application_lock_count()
{
    static Service<std::function<long()>> service;
    return service;
}

void CExeModuleLock()
{
    if (const auto& lock = application_lock().get())
        lock(true);
}

void CExeModuleUnlock()
{
    // An unlock is dropped when the count is already 0 or less, so a surplus one cannot push it
    // below zero. Without a count function the unlock is passed on unchecked.
    const auto& count = application_lock_count().get();
    if (count && count() <= 0)
        return;
    if (const auto& lock = application_lock().get())
        lock(false);
}

// ---- CWeft

CWeft::CWeft() : NamedDispatch(weft_members)
{
    // Paired with the unlock in the destructor: an object holds one application lock for as long
    // as it lives.
    CExeModuleLock();
}

CWeft::~CWeft()
{
    CExeModuleUnlock();
}

HRESULT CWeft::QueryInterface(const IID& riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // The interfaces are separate bases with addresses of their own, so each id needs its own
    // cast. IUnknown must give the same pointer every time, because COM compares it to tell
    // whether two references mean one object.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWeftApp)
        *out = static_cast<IWeftApp*>(this);
    else if (riid == IID_IWeftData)
        *out = static_cast<IWeftData*>(this);
    else if (riid == IID_IWeftQuery)
        *out = static_cast<IWeftQuery*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT CWeft::Invoke(DISPID member, const IID& riid, LCID, WORD flags, DISPPARAMS* params,
                      VARIANT* result)
{
    // Cleared before the checks so that the caller finds an empty VARIANT after a failure as well;
    // none of these members returns a value.
    if (result)
        *result = VARIANT();
    std::vector<std::string> texts;
    // Indexed by dispatch id, hence the unused 0 in front: login (1) takes 2 texts, show_message
    // (2) takes 1, set_data (3) takes 4 and start_application (4) takes 3. A new member needs its
    // count here.
    const std::size_t counts[] = {0, 2, 1, 4, 3};
    // Keeps the index inside the table, which holds only while login is the lowest id and
    // start_application the highest.
    if (member < login || member > start_application)
        return DISP_E_MEMBERNOTFOUND;
    const HRESULT hr = string_arguments(riid, flags, params, counts[member], texts);
    if (FAILED(hr))
        return hr;
    // The pointers passed on belong to texts and end with this call, so a method has to copy what
    // it wants to keep.
    switch (member) {
    case login:
        return Login(texts[0].c_str(), texts[1].c_str());
    case show_message:
        return ShowMessage(texts[0].c_str());
    case set_data:
        return SetData(texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), texts[3].c_str());
    // Only start_application is left here after the range test.
    default:
        return StartApplication(texts[0].c_str(), texts[1].c_str(), texts[2].c_str());
    }
}

HRESULT CWeft::Login(const char*, const char*)
{
    return S_OK;
}

HRESULT CWeft::ShowMessage(const char*)
{
    return S_OK;
}

HRESULT CWeft::SetData(const char*, const char*, const char*, const char*)
{
    return S_OK;
}

HRESULT CWeft::StartApplication(const char* session, const char* arguments, const char* mode)
{
    // Repeats the length test of string_arguments because a caller using the interface slot does
    // not come through Invoke.
    for (const char* text : {session, arguments, mode})
        if (text && std::strlen(text) > MaxForwardedText)
            return E_INVALIDARG;
    if (!fits_in_a_call(session) || !fits_in_a_call(arguments)) {
        qWarning("lindral: a session start with a quote or a control character is refused");
        return E_INVALIDARG;
    }
    cWaitCursor busy;
    // There may be no function in the service, or no link behind it. Either way nothing is started
    // and the caller still gets S_OK.
    const auto& link = active_query_link().get();
    if (lxLink* query = link ? link() : nullptr)
        query->start_application(session ? session : "", arguments ? arguments : "",
                                 mode ? mode : "");
    return S_OK;
}

ClassFactory* CWeft::factory()
{
    return ClassFactory::of<CWeft>();
}

// ---- CSiteWalkNavigate

CSiteWalkNavigate::CSiteWalkNavigate() : NamedDispatch(navigate_members)
{
    CExeModuleLock();
}

CSiteWalkNavigate::~CSiteWalkNavigate()
{
    CExeModuleUnlock();
}

HRESULT CSiteWalkNavigate::QueryInterface(const IID& riid, void** out)
{
    return answer_query(
        out, (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ISiteWalkNavigate)
                 ? static_cast<ISiteWalkNavigate*>(this)
                 : nullptr);
}

HRESULT CSiteWalkNavigate::Invoke(DISPID member, const IID& riid, LCID, WORD flags,
                                  DISPPARAMS* params, VARIANT* result)
{
    if (result)
        *result = VARIANT();
    // Automation reserves this parameter, and it has to be IID_NULL.
    if (!(riid == IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (member != navigate_member)
        return DISP_E_MEMBERNOTFOUND;
    std::vector<VARIANT> args;
    HRESULT hr = com_detail::unpack_arguments(riid, flags, params, args);
    if (FAILED(hr))
        return hr;
    // The address is required and the four arguments after it may be left out.
    if (args.empty() || args.size() > 5)
        return DISP_E_BADPARAMCOUNT;
    VARIANT url;
    hr = com_detail::coerce_argument(args, 0, VT_BSTR, url);
    if (FAILED(hr))
        return hr;
    // Fills the missing arguments with empty VARIANTs: a call with the address alone grows from 1
    // entry to 5. This must come before the addresses are taken, since growing can move the
    // elements.
    args.resize(5);
    return Navigate(url.bstrVal().c_str(), &args[1], &args[2], &args[3], &args[4]);
}

bool CSiteWalkNavigate::is_navigable(const std::string& url)
{
    // An empty address is accepted and published as it is.
    if (url.empty())
        return true;
    const std::size_t colon = url.find(':');
    // A text without a colon has no scheme, so a relative address such as "page.htm" is refused.
    if (colon == std::string::npos)
        return false;
    std::string scheme = url.substr(0, colon);
    // Schemes ignore case, so "HTTPS" becomes "https" here. Only ASCII letters are changed, which
    // keeps the outcome independent of the locale.
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return scheme == "http" || scheme == "https";
}

HRESULT CSiteWalkNavigate::Navigate(const char* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*)
{
    // Invoke does not limit the address, so callers by name and by slot both meet the length limit
    // here.
    if (url && std::strlen(url) > MaxForwardedText)
        return E_INVALIDARG;
    const std::string text = url ? url : "";
    if (!is_navigable(text)) {
        qWarning("lindral: a page of a scheme other than http or https is not shown");
        return E_INVALIDARG;
    }
    lxEvent event(types::open_zl_url); // stamped with the active document
    static_cast<void>(event.set_value(keys::url, sValue(text.c_str())));
    sPublisher own;
    // S_OK tells the caller that the request was published, not that a page was shown.
    own.publish(event);
    return S_OK;
}

// ---- CSiteWalkNavigateFactory

CSiteWalkNavigateFactory::CSiteWalkNavigateFactory() = default;
CSiteWalkNavigateFactory::~CSiteWalkNavigateFactory() = default;

HRESULT CSiteWalkNavigateFactory::QueryInterface(const IID& riid, void** out)
{
    return answer_query(out, (riid == IID_IUnknown || riid == IID_IClassFactory)
                                 ? static_cast<IClassFactory*>(this)
                                 : nullptr);
}

HRESULT CSiteWalkNavigateFactory::CreateInstance(IUnknown* outer, const IID& riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    auto* made = new CSiteWalkNavigate; // the program's reference, as the last callback
    // Gives up the program's reference to the previous object. A client that still holds that
    // object keeps it alive with its own reference.
    if (last_callback)
        last_callback->Release();
    last_callback = made;
    // Adds the client's reference to the program's. When the interface is refused the new object
    // still stays as the last callback.
    return made->QueryInterface(riid, out);
}

HRESULT CSiteWalkNavigateFactory::LockServer(bool lock)
{
    if (lock) {
        ++server_locks;
        CExeModuleLock();
    } else if (server_locks > 0) {
        // Reached only with a lock outstanding, so a surplus unlock is dropped instead of taking
        // away a lock that a live object holds.
        --server_locks;
        CExeModuleUnlock();
    }
    return S_OK;
}

void RegisterSiteWalkNavigateFactory()
{
    if (navigate_registration.is_registered())
        return;
    // The new factory's reference passes to the registration whether or not it succeeds, so
    // nothing has to be released here.
    if (FAILED(navigate_registration.add(CLSID_SiteWalkNavigate, new CSiteWalkNavigateFactory,
                                         REGCLS_MULTI_SEPARATE)))
        show_notice("Failed to register CSiteWalkNavigateFactory");
}

void RevokeSiteWalkNavigateFactory()
{
    // The factory is withdrawn first, so that no new request makes another callback object while
    // the last one is given up.
    navigate_registration.revoke();
    if (last_callback)
        last_callback->Release();
    last_callback = nullptr;
}

CSiteWalkNavigate* last_site_walk_navigate()
{
    // Borrowed, without a reference for the caller: the next CreateInstance or the revoke may end
    // the object. Null until the first one is made.
    return last_callback;
}

long site_walk_server_locks()
{
    return server_locks;
}

// ---- registration

std::vector<RegistryScriptKey> weft_class_script(const std::string& program_path)
{
    const std::string clsid = StringFromCLSID(CLSID_Weft);
    RegistryScriptKey versioned{weft_prog_id, weft_description, {}, {{"CLSID", clsid}}};
    // CurVer leads from the name without a version to the versioned one, while CLSID lets either
    // name find the class directly.
    RegistryScriptKey independent{weft_independent_prog_id,
                                  weft_description,
                                  {},
                                  {{"CLSID", clsid}, {"CurVer", weft_prog_id}}};
    // The program path is put in quotes so that spaces in it do not split the server's command
    // line.
    RegistryScriptKey class_key{
        clsid,
        weft_description,
        {{"AppID", StringFromCLSID(weft_app_id)}, {"TypeLib", StringFromCLSID(weft_type_library)}},
        {{"ProgID", weft_prog_id},
         {"VersionIndependentProgID", weft_independent_prog_id},
         {"Programmable", "", {}, {}, false, true},
         {"LocalServer32", "\"" + program_path + "\""}},
        false,
        true};
    // The CLSID key is shared with the classes of other programs, so removal goes down into it and
    // takes out this class only.
    RegistryScriptKey classes{"CLSID", "", {}, {class_key}, true, false};
    return {versioned, independent, classes};
}

std::vector<RegistryScriptKey> weft_application_script()
{
    const std::string app_id = StringFromCLSID(server_app_id);
    RegistryScriptKey server{app_id, "Lindral"};
    // Lets COM find the application id from the name of the executable.
    RegistryScriptKey program{"Lindral.EXE", "", {{"AppID", app_id}}};
    return {{"AppID", "", {}, {server, program}, true, false}};
}

void register_servers(const std::string& program_path)
{
    RegKey root = classes_root();
    if (!root.is_open())
        return;
    // Both scripts are written even when some of their keys fail.
    for (const auto& script : {weft_class_script(program_path), weft_application_script()})
        for (const RegistryScriptKey& key : script)
            apply_key(root, key);
}

void unregister_servers()
{
    RegKey root;
    if (root.Open(HKEY_CLASSES_ROOT, "", RegAccess::All) != ERROR_SUCCESS)
        return;
    // An empty program path is enough, because removal goes by the names of the keys and does not
    // look at their values.
    for (const auto& script : {weft_class_script(""), weft_application_script()})
        for (const RegistryScriptKey& key : script)
            remove_key(root, key);
}

void register_object_map()
{
    if (weft_registration.is_registered())
        return;
    ClassFactory* made = CWeft::factory();
    // This reference is the one the registration takes over, to be released by the revoke or by a
    // failed add.
    made->AddRef();
    const HRESULT hr = weft_registration.add(CLSID_Weft, made, REGCLS_MULTIPLEUSE);
    if (FAILED(hr))
        qWarning("lindral: the class object of %s cannot be registered (%08lx)", weft_prog_id,
                 static_cast<unsigned long>(hr));
}

void revoke_object_map()
{
    weft_registration.revoke();
}
