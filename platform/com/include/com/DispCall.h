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
// Reads the properties `members` of one object in that order: `values` and `results` get one
// value and one HRESULT per member. Of an object in another process every read is sent before
// the first answer is awaited, so that the reads together take about one round trip; the server
// still answers them in order. After a failure of the connection the reads behind it fail alike.
void DispGetProperties(IDispatch* dispatch, const std::vector<DISPID>& members,
                       std::vector<VARIANT>& values, std::vector<HRESULT>& results);
