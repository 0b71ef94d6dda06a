#pragma once

#include <com/ComApi.h>
#include <com/ComPtr.h>
#include <com/InprocServer.h>

#include <map>
#include <memory>
#include <string>

class ComBus;

// A class object registered by this process.
struct ClassRegistration
{
    CLSID clsid;
    ComPtr<IUnknown> factory;
    DWORD clsctx = 0;
    DWORD flags = 0;
};

// A running object registered by this process.
struct ActiveRegistration
{
    CLSID clsid;
    IUnknown* object = nullptr; // one reference owned when strong
    bool strong = true;
    bool on_bus = false; // this registration took the class's active-object bus name
};

// Gives back one load of a library.
struct LibraryCloser
{
    void operator()(void* handle) const;
};

// A loaded in-process server library. Loaded with the loader's own count (dlopen), so that each
// load is given back on its own whoever else holds the library.
struct ServerLibrary
{
    std::unique_ptr<void, LibraryCloser> handle;
    DllGetClassObjectFunction get_class_object = nullptr;
    DllCanUnloadNowFunction can_unload_now = nullptr; // null: the library stays loaded
};

// The state behind CoInitialize .. CoUninitialize. One per process, on the UI thread.
class ComRuntime
{
public:
    ComRuntime();
    ~ComRuntime();
    ComRuntime(const ComRuntime&) = delete;
    ComRuntime& operator=(const ComRuntime&) = delete;

    // The runtime while started; null before CoInitialize and after the last CoUninitialize.
    static ComRuntime* current();

    // The bus, connected on first use. Null without an application object or a session bus.
    ComBus* bus();

    // The class object registered here for `clsid` in one of the contexts `clsctx`.
    ComPtr<IUnknown> class_object(const CLSID& clsid, DWORD clsctx) const;
    // The running object registered here for `clsid`.
    ComPtr<IUnknown> active_object(const CLSID& clsid) const;

    // The library at `path`, loaded on first use.
    HRESULT server_library(const std::string& path, ServerLibrary*& library);
    void free_unused_libraries();

    int starts = 0;
    std::map<DWORD, ClassRegistration> classes;
    DWORD next_class_cookie = 1;
    std::map<DWORD, ActiveRegistration> active;
    DWORD next_active_cookie = 1;
    // Classes whose local server failed to come up, with the command line that failed.
    std::map<CLSID, std::string> failed_activations;

private:
    std::map<std::string, ServerLibrary> libraries;
    std::unique_ptr<ComBus> connected_bus;
    bool bus_failed = false; // the session bus could not be reached: do not retry on every call
};
