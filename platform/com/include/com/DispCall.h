#pragma once

#include <com/IDispatch.h>

#include <string_view>
#include <vector>

// Calls on an IDispatch by dispatch id without building DISPPARAMS by hand. Each returns the
// HRESULT of Invoke (E_POINTER for a null interface).

// The dispatch id of the member `name`.
[[nodiscard]] HRESULT DispGetIDOfName(IDispatch* dispatch, std::string_view name, DISPID& id);
[[nodiscard]] HRESULT DispGetProperty(IDispatch* dispatch, DISPID member, VARIANT& value);
[[nodiscard]] HRESULT DispPutProperty(IDispatch* dispatch, DISPID member, const VARIANT& value);
// Calls a method with `args` in call order; `result` may be null.
[[nodiscard]] HRESULT DispCallMethod(IDispatch* dispatch, DISPID member, std::vector<VARIANT> args,
                                     VARIANT* result = nullptr);
