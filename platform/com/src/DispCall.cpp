/*
 * Shorthands for a caller of IDispatch: they pack the arguments into DISPPARAMS and return the
 * object's own HRESULT. Output values are reset before the null check, so a failed call leaves no
 * old value behind.
 */
#include <com/DispCall.h>

#include "ComBus.h"

#include <string>

HRESULT DispGetIDOfName(IDispatch* dispatch, std::string_view name, DISPID& id)
{
    id = DISPID_UNKNOWN;
    if (!dispatch)
        return E_POINTER;
    // A string_view need not end in a null character, so the name is copied into a string that
    // outlives the call.
    const std::string text(name);
    const char* names[] = {text.c_str()};
    return dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
}

HRESULT DispGetProperty(IDispatch* dispatch, DISPID member, VARIANT& value)
{
    value.Clear();
    if (!dispatch)
        return E_POINTER;
    DISPPARAMS none;
    return dispatch->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                            &value);
}

HRESULT DispPutProperty(IDispatch* dispatch, DISPID member, const VARIANT& value)
{
    if (!dispatch)
        return E_POINTER;
    VARIANT arg(value);
    // A put has to name its value with this id; com_detail::unpack_arguments answers
    // DISP_E_PARAMNOTFOUND without it.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&arg, &named, 1, 1};
    return dispatch->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params,
                            nullptr);
}

HRESULT DispCallMethod(IDispatch* dispatch, DISPID member, std::vector<VARIANT> args,
                       VARIANT* result)
{
    if (result)
        result->Clear();
    if (!dispatch)
        return E_POINTER;
    // Automation passes the last argument first.
    std::vector<VARIANT> reversed(std::make_move_iterator(args.rbegin()),
                                  std::make_move_iterator(args.rend()));
    // Arguments {1, 2, 3} go out as {3, 2, 1}, and unpack_arguments turns them round again.
    DISPPARAMS params{reversed.data(), nullptr, static_cast<unsigned>(reversed.size()), 0};
    return dispatch->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                            result);
}

void DispGetProperties(IDispatch* dispatch, const std::vector<DISPID>& members,
                       std::vector<VARIANT>& values, std::vector<HRESULT>& results)
{
    const auto count = static_cast<unsigned>(members.size());
    values.assign(count, VARIANT());
    // This stands as the result of each member when dispatch is null; otherwise the calls below
    // overwrite it.
    results.assign(count, E_POINTER);
    if (!dispatch || count == 0)
        return;
    if (com_detail::get_remote_properties(dispatch, members.data(), count, values.data(),
                                          results.data()))
        return;
    // Reached when the joint read did not take the request. Each member is then read alone, so one
    // failure does not stop the others.
    for (unsigned i = 0; i < count; ++i)
        results[i] = DispGetProperty(dispatch, members[i], values[i]);
}
