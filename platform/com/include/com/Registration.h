#pragma once

#include <com/Guid.h>
#include <com/HResult.h>
#include <com/IDispatch.h>

#include <functional>
#include <string>
#include <string_view>

// What an in-process server writes about itself beside its class keys: its type library, the
// component categories its classes implement, and the debug texts it leaves on the way. All keys
// are under the classes root; nothing here grants or checks a permission, it only records.

// Registers a type library: "TypeLib\{libid}\<major>.<minor>" holds the help string, its
// "<lcid in hex>\linux" the library's path, "FLAGS" "0" and "HELPDIR" the path's folder.
// TYPE_E_REGISTRYACCESS when the keys cannot be written.
[[nodiscard]] HRESULT RegisterTypeLib(const GUID& libid, WORD major, WORD minor, LCID lcid,
                                      std::string_view help, const std::string& path);
// Removes the version key (and the library key when no version is left). TYPE_E_REGISTRYACCESS
// when that version is not registered.
[[nodiscard]] HRESULT UnRegisterTypeLib(const GUID& libid, WORD major, WORD minor, LCID lcid);

// The component categories store. Each call stands for creating the system's categories manager,
// one call on it and its release; while a failure is set (for tests), creating the manager fails
// with that code and nothing is written.
void SetCategoryManagerFailure(HRESULT failure); // S_OK: the manager works again
// "Component Categories\{catid}" gets the description (at most 127 characters) under the
// locale's hexadecimal name.
[[nodiscard]] HRESULT RegisterCategory(const GUID& catid, LCID lcid, std::string_view description);
// "CLSID\{clsid}\Implemented Categories\{catid}".
[[nodiscard]] HRESULT RegisterClassImplCategory(const CLSID& clsid, const GUID& catid);
[[nodiscard]] HRESULT UnRegisterClassImplCategory(const CLSID& clsid, const GUID& catid);

// A text for whoever debugs the process; standard error unless a sink is set (empty: back to it).
void OutputDebugString(std::string_view text);
void SetDebugTextSink(std::function<void(std::string_view)> sink);
