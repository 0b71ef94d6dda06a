/*
 * Implements the process-wide COM entry points on top of one counted runtime object that holds the
 * class registrations, the running objects, the loaded server libraries and the bus connection.
 * Creating an object tries the class objects of this process first, then a library named in the
 * registry, then another process over the bus, which is started when it is not running.
 * Registrations go into tables keyed by cookie, and those that other processes must find take a
 * bus name as well, given up again on revocation or at the end. Most entry points need
 * CoInitialize first and turn exceptions into result codes. No lock guards the shared state, so
 * calls belong on the one UI thread.
 */
#include "ComRuntime.h"

#include "ComBus.h"
#include "ServerStart.h"

#include <com/ComApi.h>
#include <com/IClassFactory.h>
#include <com/IDispatch.h>

#include <platform/RegKey.h>

#include <QCoreApplication>

#include <dlfcn.h>

#include <algorithm>
#include <new>
#include <vector>

namespace {

ComRuntime* runtime = nullptr; // owned; made by the first CoInitialize, ended by the last
// Kept outside the runtime, so the values can be set before CoInitialize and survive a stop and
// restart.
ComTimeouts timeouts;

// Runs `body` so that no exception leaves the runtime's entry points.
template <class Body> HRESULT guarded(Body&& body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// Runs `body` with the thread's runtime, guarded; CO_E_NOTINITIALIZED when it has none.
template <class Body> HRESULT with_runtime(Body&& body)
{
    return guarded([&]() -> HRESULT {
        ComRuntime* rt = ComRuntime::current();
        return rt ? body(*rt) : CO_E_NOTINITIALIZED;
    });
}

// The default value of HKEY_CLASSES_ROOT\CLSID\{clsid}\<server>.
bool server_key(const CLSID& clsid, const char* server, std::string& value)
{
    RegKey key;
    if (key.Open(HKEY_CLASSES_ROOT, "CLSID\\" + StringFromCLSID(clsid) + "\\" + server) !=
        ERROR_SUCCESS)
        return false;
    return key.QueryString("", value) == ERROR_SUCCESS;
}

// Says whether a registration answers a request for the contexts `clsctx`; one shared bit is
// enough. A local server registered with exactly REGCLS_MULTIPLEUSE also serves in-process
// requests of its own process: registered as CLSCTX_LOCAL_SERVER, it matches a request for
// CLSCTX_INPROC_SERVER, while with any other flags value the same request finds nothing.
bool context_matches(const ClassRegistration& entry, DWORD clsctx)
{
    DWORD served = entry.clsctx;
    if ((served & CLSCTX_LOCAL_SERVER) && entry.flags == REGCLS_MULTIPLEUSE)
        served |= CLSCTX_INPROC_SERVER;
    return (served & clsctx) != 0;
}

// Class objects are held as plain IUnknown, so the factory interface is asked for here; an object
// without it makes the creation fail with the error of that query. `outer` is passed on, which
// leaves the decision about aggregation to the factory.
HRESULT create_from(const ComPtr<IUnknown>& object, IUnknown* outer, const IID& riid, void** out)
{
    ComPtr<IClassFactory> factory;
    const HRESULT hr = object.as(factory);
    if (FAILED(hr))
        return hr;
    return factory->CreateInstance(outer, riid, out);
}

// The library stays in the runtime's table after the call, so later creations from the same path
// reuse it and the code of the new object stays loaded.
HRESULT create_in_process(ComRuntime& rt, const std::string& path, const CLSID& clsid,
                          IUnknown* outer, const IID& riid, void** out)
{
    ServerLibrary* library = nullptr;
    HRESULT hr = rt.server_library(path, library);
    if (FAILED(hr))
        return hr;
    ComPtr<IUnknown> object;
    hr = library->get_class_object(clsid, IID_IClassFactory, object.put_void());
    if (FAILED(hr))
        return hr;
    return create_from(object, outer, riid, out);
}

// Asks the bus for an instance first and starts a server only when no process owns the class's
// name. A running server is therefore used even if the registry has no LocalServer32 entry for it.
// Aggregation is refused because the outer object would live in another process.
HRESULT create_local(ComRuntime& rt, const CLSID& clsid, IUnknown* outer, const IID& riid,
                     void** out)
{
    if (outer)
        return CLASS_E_NOAGGREGATION;
    ComBus* bus = rt.bus();
    std::string command;
    // Read before the bus is checked, so that without a bus a registered class reports that its
    // server cannot be run and an unknown one that it is not registered.
    const bool registered = server_key(clsid, "LocalServer32", command);
    if (!bus)
        return registered ? CO_E_SERVER_EXEC_FAILURE : REGDB_E_CLASSNOTREG;
    ComPtr<IDispatch> object;
    bool not_running = false;
    HRESULT hr = bus->create_instance(clsid, object, not_running);
    if (not_running) {
        if (!registered)
            return REGDB_E_CLASSNOTREG;
        // Waiting again on every creation for a server that did not come up would cost the
        // whole wait each time: the same command line is not started again until retried.
        const auto failed = rt.failed_activations.find(clsid);
        // The command line is compared, not just the class: if A failed and the registry now says
        // B, B is started at once, while A is refused without a wait.
        if (failed != rt.failed_activations.end() && failed->second == command)
            return CO_E_SERVER_EXEC_FAILURE;
        // A server started ahead for this command line is awaited instead of starting another.
        if (!com_detail::await_server_started_ahead(*bus, clsid, command, hr))
            hr = bus->activate(clsid, SplitCommandLine(command));
        if (FAILED(hr)) {
            rt.failed_activations[clsid] = command;
            return hr;
        }
        // A success clears the record, so if this server exits later it may be started again.
        rt.failed_activations.erase(clsid);
        hr = bus->create_instance(clsid, object, not_running);
        // The server owned the name a moment ago but has left the bus since; it is not started a
        // second time within one call.
        if (not_running)
            return CO_E_SERVER_EXEC_FAILURE;
    }
    if (FAILED(hr))
        return hr;
    return object->QueryInterface(riid, out);
}

// The name goes when the last registration of this process that needs it goes.
bool class_name_still_used(const ComRuntime& rt, const CLSID& clsid)
{
    for (const auto& [cookie, entry] : rt.classes)
        if (entry.clsid == clsid && (entry.clsctx & CLSCTX_LOCAL_SERVER))
            return true;
    return false;
}

} // namespace

void LibraryCloser::operator()(void* handle) const
{
    if (handle)
        ::dlclose(handle);
}

ComRuntime::ComRuntime() = default;

ComRuntime::~ComRuntime()
{
    // Taken out of the tables first: releasing an object may call back into the runtime.
    std::map<DWORD, ClassRegistration> revoked_classes;
    revoked_classes.swap(classes);
    std::map<DWORD, ActiveRegistration> revoked_active;
    revoked_active.swap(active);
    // Names are given up one by one, so that they are free when this returns: a runtime started
    // again at once may take them anew.
    if (connected_bus) {
        // Several registrations of one class share a single bus name, so each class is listed once
        // and its name released once.
        std::vector<CLSID> named;
        for (const auto& [cookie, entry] : revoked_classes)
            if ((entry.clsctx & CLSCTX_LOCAL_SERVER) &&
                std::find(named.begin(), named.end(), entry.clsid) == named.end())
                named.push_back(entry.clsid);
        for (const CLSID& clsid : named)
            connected_bus->release_name(ClassBusName(clsid));
        for (const auto& [cookie, entry] : revoked_active)
            if (entry.on_bus)
                connected_bus->release_name(ActiveBusName(entry.clsid));
    }
    revoked_classes.clear();
    // Only strong entries own a reference; releasing a weak one would take away a reference that
    // belongs to its owner.
    for (auto& [cookie, entry] : revoked_active)
        if (entry.strong && entry.object)
            entry.object->Release();
    revoked_active.clear();
    // Leaving the bus gives up our names and everything other processes hold of us.
    connected_bus.reset();
    // Comes after the class objects, the running objects and the bus are gone, since references
    // held there could keep a library from agreeing to be unloaded.
    free_unused_libraries();
    // The others stay loaded: objects of theirs may still be alive.
    for (auto& [path, library] : libraries)
        (void)library.handle.release();
}

ComRuntime* ComRuntime::current()
{
    return runtime;
}

ComBus* ComRuntime::bus()
{
    if (connected_bus)
        return connected_bus.get();
    // A missing application object is not remembered as a failure, so a call made after it exists
    // still connects. A refused connection is remembered until this runtime ends.
    if (bus_failed || !QCoreApplication::instance())
        return nullptr;
    connected_bus = std::make_unique<ComBus>(*this);
    if (!connected_bus->connected()) {
        connected_bus.reset();
        bus_failed = true;
    }
    return connected_bus.get();
}

ComPtr<IUnknown> ComRuntime::class_object(const CLSID& clsid, DWORD clsctx) const
{
    // The table is ordered by cookie, so among several matching registrations the one with the
    // lowest cookie, normally the oldest, wins.
    for (const auto& [cookie, entry] : classes)
        if (entry.clsid == clsid && context_matches(entry, clsctx))
            return entry.factory;
    return {};
}

ComPtr<IUnknown> ComRuntime::active_object(const CLSID& clsid) const
{
    for (const auto& [cookie, entry] : active)
        if (entry.clsid == clsid)
            return ComPtr<IUnknown>(entry.object);
    return {};
}

HRESULT ComRuntime::server_library(const std::string& path, ServerLibrary*& library)
{
    if (const auto found = libraries.find(path); found != libraries.end()) {
        library = &found->second;
        return S_OK;
    }
    ServerLibrary loaded;
    // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a later call;
    // RTLD_LOCAL keeps the library's symbols from resolving those of libraries loaded afterwards.
    loaded.handle.reset(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!loaded.handle)
        return CO_E_DLLNOTFOUND;
    loaded.get_class_object = reinterpret_cast<DllGetClassObjectFunction>(
        ::dlsym(loaded.handle.get(), "DllGetClassObject"));
    loaded.can_unload_now =
        reinterpret_cast<DllCanUnloadNowFunction>(::dlsym(loaded.handle.get(), "DllCanUnloadNow"));
    // Returning here destroys `loaded`, which closes the library again; nothing is recorded, so
    // the next request loads it anew.
    if (!loaded.get_class_object)
        return CO_E_ERRORINDLL;
    // Map entries do not move when others are added, so the pointer handed out stays valid until
    // free_unused_libraries erases this entry.
    library = &(libraries[path] = std::move(loaded));
    return S_OK;
}

void ComRuntime::free_unused_libraries()
{
    for (auto it = libraries.begin(); it != libraries.end();) {
        // A library without DllCanUnloadNow is kept. Erasing the entry closes the handle, so it
        // may happen only after the library itself has answered S_OK.
        if (it->second.can_unload_now && it->second.can_unload_now() == S_OK) {
            it = libraries.erase(it);
        } else {
            ++it;
        }
    }
}

HRESULT CoInitialize(void*)
{
    return guarded([] {
        if (!runtime)
            runtime = new ComRuntime;
        // Each call counts, also those that return S_FALSE: two calls give S_OK and S_FALSE, and
        // the runtime ends only at the second CoUninitialize.
        return ++runtime->starts == 1 ? S_OK : S_FALSE;
    });
}

void CoUninitialize()
{
    // A call without a matching CoInitialize finds no runtime and does nothing.
    if (!runtime || --runtime->starts > 0)
        return;
    // Unpublished before the end, so that calls made while objects are released find nothing.
    ComRuntime* ending = runtime;
    runtime = nullptr;
    try {
        delete ending;
    } catch (...) {
    }
}

// Needs no started runtime, as it only reads the registry. An empty name, an unknown one and one
// without a CLSID value all give CO_E_CLASSSTRING, with `clsid` left as GUID_NULL.
HRESULT CLSIDFromProgID(std::string_view prog_id, CLSID& clsid)
{
    return guarded([&] {
        clsid = GUID_NULL;
        if (prog_id.empty())
            return CO_E_CLASSSTRING;
        RegKey key;
        std::string text;
        if (key.Open(HKEY_CLASSES_ROOT, std::string(prog_id) + "\\CLSID") != ERROR_SUCCESS ||
            key.QueryString("", text) != ERROR_SUCCESS)
            return CO_E_CLASSSTRING;
        return CLSIDFromString(text, clsid);
    });
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD clsctx, const IID& riid,
                         void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return with_runtime([&](ComRuntime& rt) -> HRESULT {
        if (const ComPtr<IUnknown> object = rt.class_object(clsid, clsctx))
            return create_from(object, outer, riid, out);
        std::string path;
        // Once a library is registered its result is final: with both contexts requested, a
        // library that fails to load does not lead on to the local server. Only a missing
        // InprocServer32 entry does.
        if ((clsctx & CLSCTX_INPROC_SERVER) && server_key(clsid, "InprocServer32", path))
            return create_in_process(rt, path, clsid, outer, riid, out);
        if (clsctx & CLSCTX_LOCAL_SERVER)
            return create_local(rt, clsid, outer, riid, out);
        return REGDB_E_CLASSNOTREG;
    });
}

HRESULT CoRegisterClassObject(const CLSID& clsid, IUnknown* factory, DWORD clsctx, DWORD flags,
                              DWORD* cookie)
{
    if (!cookie)
        return E_POINTER;
    *cookie = 0;
    if (!factory || (clsctx & (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER)) == 0)
        return E_INVALIDARG;
    return with_runtime([&](ComRuntime& rt) -> HRESULT {
        // Only the first local-server registration of a class takes the name. With two of them,
        // revoking one keeps the name and revoking the other gives it up.
        if ((clsctx & CLSCTX_LOCAL_SERVER) && !class_name_still_used(rt, clsid)) {
            ComBus* bus = rt.bus();
            if (!bus)
                return E_FAIL;
            const HRESULT hr = bus->take_name(ClassBusName(clsid));
            if (FAILED(hr))
                return hr;
        }
        // Cookies count from 1, so the 0 that a failed call leaves behind does not match a fresh
        // registration.
        const DWORD id = rt.next_class_cookie++;
        rt.classes[id] = ClassRegistration{clsid, ComPtr<IUnknown>(factory), clsctx, flags};
        *cookie = id;
        return S_OK;
    });
}

HRESULT CoRevokeClassObject(DWORD cookie)
{
    return with_runtime([&](ComRuntime& rt) -> HRESULT {
        const auto found = rt.classes.find(cookie);
        if (found == rt.classes.end())
            return CO_E_OBJNOTREG;
        // Moved out and erased before the check below, which would otherwise count this entry as
        // still using the name. The factory is let go at the end, when the tables no longer show
        // it.
        ClassRegistration entry = std::move(found->second);
        rt.classes.erase(found);
        if ((entry.clsctx & CLSCTX_LOCAL_SERVER) && !class_name_still_used(rt, entry.clsid))
            if (ComBus* bus = rt.bus())
                bus->release_name(ClassBusName(entry.clsid));
        return S_OK;
    });
}

namespace {
// A failure set here is returned by each later registration with valid arguments, before the
// runtime is even looked at; S_OK turns that off.
HRESULT active_object_failure = S_OK;
}

void SetActiveObjectFailure(HRESULT failure)
{
    active_object_failure = failure;
}

HRESULT RegisterActiveObject(IUnknown* object, const CLSID& clsid, DWORD flags, DWORD* cookie)
{
    if (!cookie)
        return E_POINTER;
    *cookie = 0;
    if (!object)
        return E_INVALIDARG;
    if (FAILED(active_object_failure))
        return active_object_failure;
    return with_runtime([&](ComRuntime& rt) -> HRESULT {
        bool named_here = false;
        // A name already held by this process is not asked for again; the new entry is then
        // visible only inside this process.
        for (const auto& [id, entry] : rt.active)
            named_here = named_here || (entry.clsid == clsid && entry.on_bus);
        HRESULT result = S_OK;
        bool on_bus = false;
        if (named_here) {
            result = MK_S_MONIKERALREADYREGISTERED;
        } else {
            ComBus* bus = rt.bus();
            if (!bus)
                return E_FAIL;
            const HRESULT hr = bus->take_name(ActiveBusName(clsid));
            // Another process owning the name is not an error: the object is still registered and
            // found here first, but `on_bus` stays false, so revoking it does not touch the other
            // process's name.
            if (hr == CO_E_OBJISREG)
                result = MK_S_MONIKERALREADYREGISTERED;
            else if (FAILED(hr))
                return hr;
            on_bus = SUCCEEDED(hr);
        }
        // With ACTIVEOBJECT_WEAK the table holds a bare pointer, so the caller must revoke the
        // registration before the object dies.
        const bool strong = (flags & ACTIVEOBJECT_WEAK) == 0;
        if (strong)
            object->AddRef();
        const DWORD id = rt.next_active_cookie++;
        rt.active[id] = ActiveRegistration{clsid, object, strong, on_bus};
        *cookie = id;
        return result;
    });
}

HRESULT RevokeActiveObject(DWORD cookie, void*)
{
    return with_runtime([&](ComRuntime& rt) -> HRESULT {
        const auto found = rt.active.find(cookie);
        if (found == rt.active.end())
            return E_INVALIDARG;
        // Copied and erased before the reference is dropped, because Release may run code that
        // calls back into these tables.
        const ActiveRegistration entry = found->second;
        rt.active.erase(found);
        if (entry.on_bus)
            if (ComBus* bus = rt.bus())
                bus->release_name(ActiveBusName(entry.clsid));
        if (entry.strong)
            entry.object->Release();
        return S_OK;
    });
}

HRESULT GetActiveObject(const CLSID& clsid, void*, IUnknown** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return with_runtime([&](ComRuntime& rt) -> HRESULT {
        // An object of this process is returned directly, without a proxy, even if another process
        // owns the bus name.
        if (const ComPtr<IUnknown> object = rt.active_object(clsid))
            return object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
        ComBus* bus = rt.bus();
        if (!bus)
            return MK_E_UNAVAILABLE;
        ComPtr<IDispatch> remote;
        const HRESULT hr = bus->get_active(clsid, remote);
        if (FAILED(hr))
            return hr;
        return remote->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
    });
}

// The lock is an ordinary reference, so each lock needs exactly one unlock; an unlock without a
// lock would drop a reference held by someone else. Works without a started runtime.
HRESULT CoLockObjectExternal(IUnknown* object, bool lock, bool)
{
    if (!object)
        return E_INVALIDARG;
    if (lock)
        object->AddRef();
    else
        object->Release();
    return S_OK;
}

// Has no start step to perform; it only rejects null.
HRESULT OleRun(IUnknown* object)
{
    return object ? S_OK : E_INVALIDARG;
}

void CoFreeUnusedLibraries()
{
    if (ComRuntime* rt = ComRuntime::current())
        (void)guarded([rt] {
            rt->free_unused_libraries();
            return S_OK;
        });
}

// Forgets the failed start, so the next creation runs the server's command line again instead of
// failing at once.
void CoRetryActivation(const CLSID& clsid)
{
    if (runtime)
        runtime->failed_activations.erase(clsid);
}

void CoSetTimeouts(const ComTimeouts& value)
{
    timeouts = value;
}

ComTimeouts CoGetTimeouts()
{
    return timeouts;
}

void CoAbandonHandedInCalls()
{
    // Only a bus that is up can hold objects handed in.
    if (ComBus* bus = ComBus::current())
        bus->abandon_handed_in_calls();
}
