/*
 * Reaches COM objects in two ways: by method name through IDispatch, and by class id through the
 * running object table or a new server. Both return HRESULTs and check the pointer they cannot
 * work without first.
 */
#include "ComHelpers.h"

#include <com/ComApi.h>
#include <com/ComPtr.h>
#include <com/DispCall.h>
#include <com/IDispatch.h>

#include <string>

namespace {
// The longest member name the lookup passes on.
constexpr std::size_t name_limit = 511;
} // namespace

HRESULT InvokeByName(IDispatch* dispatch, std::string_view name, VARTYPE result_type,
                     VARIANT* result, std::vector<VARIANT> args)
{
    if (!dispatch)
        return E_POINTER;
    DISPID id = DISPID_UNKNOWN;
    // A name longer than 511 characters is looked up by its first 511.
    const HRESULT found = DispGetIDOfName(dispatch, name.substr(0, name_limit), id);
    if (FAILED(found))
        return found;
    VARIANT answer;
    // The answer lands in a local first, so a failed call leaves the caller's `result` as it was.
    if (SUCCEEDED(DispCallMethod(dispatch, id, std::move(args), &answer)) && result) {
        if (result_type == VT_EMPTY || answer.vt() == result_type)
            *result = std::move(answer);
        else
            (void)VariantChangeType(*result, answer, result_type);
    }
    return found;
}

HRESULT GetOrCreateObject(const CLSID& clsid, const IID& iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    ComPtr<IUnknown> object;
    // Once a running object is found, its QueryInterface result is final: a missing interface does
    // not lead to a new object.
    if (SUCCEEDED(GetActiveObject(clsid, nullptr, object.put())))
        return object->QueryInterface(iid, out);
    const HRESULT created =
        CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IUnknown, object.put_void());
    if (FAILED(created))
        return created;
    const HRESULT ran = OleRun(object.get());
    if (FAILED(ran))
        return ran;
    return object->QueryInterface(iid, out);
}
