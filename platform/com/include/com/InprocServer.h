#pragma once

#include <com/Guid.h>
#include <com/HResult.h>

#include <string>

// The four entry points of an in-process server library, exported with C linkage:
//   extern "C" HRESULT DllGetClassObject(const CLSID&, const IID&, void** out);
//   extern "C" HRESULT DllCanUnloadNow();      // S_OK when no object or lock is left
//   extern "C" HRESULT DllRegisterServer();    // writes the library's class keys
//   extern "C" HRESULT DllUnregisterServer();  // removes them
// They let no exception escape.
using DllGetClassObjectFunction = HRESULT (*)(const CLSID& clsid, const IID& riid, void** out);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();

// Loads the library at `path` and calls its DllRegisterServer (or DllUnregisterServer). Answers
// that call's result, CO_E_DLLNOTFOUND when the library cannot be loaded, CO_E_ERRORINDLL when
// it lacks the entry point.
[[nodiscard]] HRESULT RegisterServerLibrary(const std::string& path);
[[nodiscard]] HRESULT UnregisterServerLibrary(const std::string& path);

// The absolute path of the library or program that holds `address` (a function of its own), for
// a library that writes its own path into InprocServer32. Empty when it cannot be told.
std::string ModuleFileName(const void* address);
