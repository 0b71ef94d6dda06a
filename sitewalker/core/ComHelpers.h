#pragma once

#include <com/Guid.h>
#include <com/HResult.h>
#include <com/Variant.h>

#include <string_view>
#include <vector>

class IDispatch;

// Calls the method `name` of `dispatch` with `args` (in call order) and, when `result` is given,
// stores its answer converted to `result_type` there (VT_EMPTY takes it as it comes). Returns
// the result of the name lookup: the host objects the control calls by name may lack a method,
// and that is what callers look at; a failure of the call itself is not passed on.
HRESULT InvokeByName(IDispatch* dispatch, std::string_view name, VARTYPE result_type,
                     VARIANT* result, std::vector<VARIANT> args = {});

// The interface `iid` of the running object of the class, else of a new object of it put into
// its running state. The caller owns the interface given in `out`.
HRESULT GetOrCreateObject(const CLSID& clsid, const IID& iid, void** out);
