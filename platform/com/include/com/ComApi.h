#pragma once

#include <com/Guid.h>
#include <com/HResult.h>
#include <com/IUnknown.h>

#include <string>
#include <string_view>
#include <vector>

// The COM runtime of this process: the class table, the running-object table, the in-process
// server libraries and the bus to local servers. Process-wide, used on the UI thread only.
//
// Local servers are programs reached over the D-Bus session bus. A class object registered for
// other processes owns the bus name ClassBusName(clsid); an active object owns ActiveBusName.
// Only IDispatch crosses processes: an object of a local server is always reached through a
// proxy that answers IUnknown and IDispatch, and dispatch values passed in either direction
// become proxies on the other side (back in their own process, the object itself). Waiting for
// a remote answer serves incoming calls, painting and timers but not user input (see
// COleMessageFilter). Faults of the transport come back as RPC_E_DISCONNECTED (the server died or
// left the bus), RPC_E_SERVERCALL_RETRYLATER (no answer within the call time-out) and
// CO_E_SERVER_EXEC_FAILURE (the server could not be started or did not register in time); a wait
// that the message filter cancelled comes back as RPC_E_CALL_CANCELED.

// Contexts of a class (CLSCTX).
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER;

// Uses of a registered class object (REGCLS). With CLSCTX_LOCAL_SERVER, multiple use also serves
// this process's own in-process requests; separate multiple use serves them only when registered
// with CLSCTX_INPROC_SERVER as well.
constexpr DWORD REGCLS_MULTIPLEUSE = 1;
constexpr DWORD REGCLS_MULTI_SEPARATE = 4;

// Running-object registrations: a strong one holds a reference, a weak one does not.
constexpr DWORD ACTIVEOBJECT_STRONG = 0;
constexpr DWORD ACTIVEOBJECT_WEAK = 1;

// Starts the runtime (S_OK) or counts one more start (S_FALSE). The bus is reached through the
// application object, which must exist before any local server is used.
HRESULT CoInitialize(void* reserved = nullptr);
// Ends one start; the last one revokes every class object and running object of the process,
// drops what other processes hold of it, and unloads the server libraries that agree.
void CoUninitialize();

// The class id registered for a ProgID: the default value of HKEY_CLASSES_ROOT\<prog_id>\CLSID.
// CO_E_CLASSSTRING when the ProgID is not registered or its class id is malformed.
[[nodiscard]] HRESULT CLSIDFromProgID(std::string_view prog_id, CLSID& clsid);

// Makes an instance of the class and gives its interface `riid`. Looks, in this order, at the
// class objects registered by this process, at InprocServer32 (a shared library loaded by its
// path) and at LocalServer32 (a program: a running one that owns the class's bus name, else the
// command line is started, without a shell, with "-Embedding" appended, and awaited until it owns
// the name; a started server that does not register in time is ended, and that command line is
// not started again, failing at once, until CoRetryActivation or until the class's registered
// command line changes). REGDB_E_CLASSNOTREG when no context asked for is registered;
// CO_E_DLLNOTFOUND and CO_E_ERRORINDLL for a library that cannot be loaded or lacks
// DllGetClassObject; otherwise the class object's own failure, or a fault of the transport.
[[nodiscard]] HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD clsctx,
                                       const IID& riid, void** out);

// Registers a class object (an IClassFactory) of this process. With CLSCTX_LOCAL_SERVER it also
// takes the class's bus name, so that other processes create their instances here; CO_E_OBJISREG
// when another process owns that name, E_FAIL when the bus cannot be reached. The table holds a
// reference until revoked.
[[nodiscard]] HRESULT CoRegisterClassObject(const CLSID& clsid, IUnknown* factory, DWORD clsctx,
                                            DWORD flags, DWORD* cookie);
// CO_E_OBJNOTREG for a cookie that is not registered.
HRESULT CoRevokeClassObject(DWORD cookie);

// Registers a running object of the class, found by GetActiveObject here and, through the
// object's bus name, in other processes (which must reach it through IDispatch). When another
// process already owns the name, the object is registered for this process only and the result is
// MK_S_MONIKERALREADYREGISTERED; E_FAIL when the bus cannot be reached.
[[nodiscard]] HRESULT RegisterActiveObject(IUnknown* object, const CLSID& clsid, DWORD flags,
                                           DWORD* cookie);
// For tests: while a failure is set, RegisterActiveObject answers it and registers nothing
// (S_OK: registrations work again).
void SetActiveObjectFailure(HRESULT failure);
// E_INVALIDARG for a cookie that is not registered.
HRESULT RevokeActiveObject(DWORD cookie, void* reserved = nullptr);
// The running object of the class: this process's own first, else the one that owns the class's
// active-object bus name. MK_E_UNAVAILABLE when there is none.
[[nodiscard]] HRESULT GetActiveObject(const CLSID& clsid, void* reserved, IUnknown** out);

// Puts an object into its running state. Objects of this runtime run from their creation on
// (there is no loaded-but-not-running state), so this only checks the object: E_INVALIDARG for
// none.
HRESULT OleRun(IUnknown* object);

// Keeps an object alive for outside clients (one reference) while locked; unlocking gives that
// reference back. There is no stub to disconnect here, so `last_unlock_releases` changes
// nothing. E_INVALIDARG for no object.
HRESULT CoLockObjectExternal(IUnknown* object, bool lock, bool last_unlock_releases);

// Lets the next creation of the class start its local server again after a failed activation.
void CoRetryActivation(const CLSID& clsid);

// Unloads the server libraries whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

// How long the runtime waits for other processes; -1 is "as long as the server lives".
struct ComTimeouts
{
    int call_ms = -1;          // one call on a remote object (the server may take its time)
    int activation_ms = 30000; // a started local server to register its class object
    // One call on an object that another process handed in as an argument of its call (a
    // caller's callback, say): any program on the bus may call, and one that never answers must
    // not hold this one. Such a call ends with RPC_E_SERVERCALL_RETRYLATER when it has waited
    // this long; -1 waits as call_ms says. The message filter is told of these waits as of any.
    int handed_in_call_ms = 5000;
};
void CoSetTimeouts(const ComTimeouts& timeouts);
ComTimeouts CoGetTimeouts();

// From now on, until the runtime's last CoUninitialize, calls on objects that other processes
// handed in are not made, and those that wait give up at once: both fail with
// RPC_E_CALL_CANCELED. Once the end of the program is asked for, no caller may hold it up.
void CoAbandonHandedInCalls();

// The bus names of a class's object and of its running object.
std::string ClassBusName(const CLSID& clsid);
std::string ActiveBusName(const CLSID& clsid);

// The unique bus name of the process that serves the object when it is a proxy of another
// process's object; empty for an object of this process. Unique names are never given twice on
// one bus, so the name tells one server process from any other, also across the processes that
// hold its objects.
std::string CoGetServerName(IUnknown* object);
// The id of the bus through which the object's proxy reaches its server (the bus daemon's own
// id, which no other bus has); empty for an object of this process. A unique name is unique on
// its bus alone: the two together tell a server from any other of the user's.
std::string CoGetServerBus(IUnknown* object);
// Whether the object is served by the process that serves the class: an object of this process,
// or a proxy whose server owns the class's running-object or class bus name now, on the bus it
// is reached through. A proxy that a class's server handed out for an object of yet another
// process is not. False for a null object or a proxy whose bus is gone.
bool CoIsServedByClassServer(IUnknown* object, const CLSID& clsid);

// Splits a command line as the Windows programs read theirs: blanks (space, tab) separate
// arguments; double quotes group, and a pair of them inside quotes is one quote; 2n backslashes
// before a quote are n backslashes, 2n+1 are n and a literal quote; other backslashes are
// literal. The program name (the first item) ends at its closing quote or the first blank.
std::vector<std::string> SplitCommandLine(std::string_view command_line);
