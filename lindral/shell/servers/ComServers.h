#pragma once

#include <com/ClassFactory.h>
#include <com/DispatchObject.h>
#include <com/NavigatorInterfaces.h>

#include <platform/Service.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class lxLink;

// The objects the program serves to other programs on the user's session bus: the Weft linking
// server `CWeft` (the portal's Pull-and-Link reaches it through the navigator control) and the
// navigator's callback `CSiteWalkNavigate` with its factory. Whatever arrives through them is
// outside input: a URL, session or argument that could change what the program does is refused
// (logged, E_INVALIDARG) before anything happens. The Login texts are neither logged nor kept.
// UI thread only.

// The query link of the active workplace document; null while none is active. By default the
// active document's ERP link.
Service<std::function<lxLink*()>>& active_query_link();

// The application's lock, which keeps the program running while other programs use its objects:
// true locks, false unlocks. The application installs it.
Service<std::function<void(bool lock)>>& application_lock();
// The application's count of locks (for the unlock, which only gives back one that is held).
Service<std::function<long()>>& application_lock_count();

// The module lock of the served objects, tied to the application's lock: a lock locks the
// application; an unlock unlocks it while its count is above 0.
void CExeModuleLock();
void CExeModuleUnlock();

// The reference count of an object served through `Interfaces`, starting at `initial`: the object
// deletes itself when its last reference goes.
template <ULONG initial, class... Interfaces> class SelfReleasing : public Interfaces...
{
public:
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        return release_reference(refs, [this] { delete this; });
    }

protected:
    virtual ~SelfReleasing() = default;

private:
    std::atomic<ULONG> refs{initial};
};

// Also IDispatch without type information, the names answered from `members` (not owned; a
// table that outlives the object).
template <ULONG initial, class... Interfaces>
class NamedDispatch : public SelfReleasing<initial, Interfaces...>
{
public:
    HRESULT GetTypeInfoCount(unsigned* count) override { return no_type_info_count(count); }
    HRESULT GetTypeInfo(unsigned, LCID, ITypeInfo** info) override { return no_type_info(info); }
    HRESULT GetIDsOfNames(const IID& riid, const char* const* names, unsigned count, LCID,
                          DISPID* ids) override
    {
        return com_detail::names_to_ids(members, riid, names, count, ids);
    }

protected:
    explicit NamedDispatch(const std::vector<DispatchMember>& members) : members(members) {}

private:
    const std::vector<DispatchMember>& members;
};

// The Weft linking server: IWeftApp (also its IDispatch), IWeftData and IWeftQuery. Without
// type information, IDispatch is answered from a name table. No state of its own.
class CWeft final : public NamedDispatch<0, IWeftApp, IWeftData, IWeftQuery>
{
public:
    CWeft();

    HRESULT QueryInterface(const IID& riid, void** out) override;
    HRESULT Invoke(DISPID member, const IID& riid, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result) override;

    // Called before every notify of the portal; nothing is done with the texts.
    HRESULT Login(const char* login_name, const char* login_password) override;
    HRESULT ShowMessage(const char* text) override;
    // The portal's data notifications: nothing to do.
    HRESULT SetData(const char* application, const char* table_text, const char* value_text,
                    const char* mode) override;
    // Asks the active document's query link to start the session under a wait cursor. S_OK
    // whatever the back end answers; E_INVALIDARG (nothing sent) when the session or the
    // arguments hold a quote or a control character.
    HRESULT StartApplication(const char* session, const char* arguments,
                             const char* mode) override;

    // The factory of the object map's one entry.
    static ClassFactory* factory();

private:
    ~CWeft();
};

// The navigator's callback: Navigate turns an http or https URL (or the empty one) into an
// "open_zl_url" event stamped with the active document, published from a publisher of its own
// so that only anonymous subscriptions receive it.
class CSiteWalkNavigate final : public NamedDispatch<1, ISiteWalkNavigate>
{
public:
    CSiteWalkNavigate(); // starts with one reference

    HRESULT QueryInterface(const IID& riid, void** out) override;
    HRESULT Invoke(DISPID member, const IID& riid, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result) override;

    HRESULT Navigate(const char* url, VARIANT* flags, VARIANT* target_frame, VARIANT* post_data,
                     VARIANT* headers) override;

    // Whether the URL may be shown: empty, or http/https in any case.
    static bool is_navigable(const std::string& url);

private:
    ~CSiteWalkNavigate();
};

// The class object of CSiteWalkNavigate. Each creation makes a new callback object and keeps it
// as the last one, giving back the previous one.
class CSiteWalkNavigateFactory final : public SelfReleasing<1, IClassFactory>
{
public:
    CSiteWalkNavigateFactory(); // starts with one reference

    HRESULT QueryInterface(const IID& riid, void** out) override;
    HRESULT CreateInstance(IUnknown* outer, const IID& riid, void** out) override;
    HRESULT LockServer(bool lock) override;

private:
    ~CSiteWalkNavigateFactory();
};

// Registers the callback factory for other processes (local server, separate multiple use); on
// failure tells the user "Failed to register CSiteWalkNavigateFactory" and goes on without it.
void RegisterSiteWalkNavigateFactory();
// Revokes it and gives back the program's references to the factory and the last callback.
void RevokeSiteWalkNavigateFactory();
// For tests: the last callback object (not owned) and the server lock count.
CSiteWalkNavigate* last_site_walk_navigate();
long site_walk_server_locks();

// The registry scripts of the served classes, as key trees under the classes root.
struct RegistryScriptKey
{
    std::string name;
    std::string value;                                        // the default value; none if empty
    std::vector<std::pair<std::string, std::string>> values = {}; // named string values
    std::vector<RegistryScriptKey> keys = {};
    bool never_remove = false;   // only its own sub-keys go at unregistration
    bool always_replace = false; // removed first at registration, so no stale member stays
};
// The class script (the Weft classes) with LocalServer32 = the quoted program path, and the
// application script.
std::vector<RegistryScriptKey> weft_class_script(const std::string& program_path);
std::vector<RegistryScriptKey> weft_application_script();
// Applies both scripts (/RegServer) or removes what they wrote (/UnregServer).
void register_servers(const std::string& program_path);
void unregister_servers();

// The object map: registers the CWeft class object for other processes at start-up (local
// server, multiple use) and revokes it at exit.
void register_object_map();
void revoke_object_map();
