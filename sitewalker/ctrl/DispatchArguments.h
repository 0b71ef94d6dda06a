#pragma once

#include <com/DispatchObject.h>
#include <com/HResult.h>
#include <com/IDispatch.h>
#include <com/Variant.h>

#include <cstddef>
#include <string>
#include <vector>

// The arguments of the control's dispatch calls, as its members take them.
namespace dispatch_arguments {

// The text of a string argument; VT_EMPTY counts as no text at all.
inline HRESULT text_argument(const std::vector<VARIANT>& args, std::size_t index, std::string& text,
                             bool* present = nullptr)
{
    if (index >= args.size())
        return DISP_E_BADPARAMCOUNT;
    if (present)
        *present = args[index].vt() != VT_EMPTY;
    VARIANT value;
    const HRESULT hr = VariantChangeType(value, args[index], VT_BSTR);
    if (FAILED(hr))
        return hr;
    text = value.bstrVal();
    return S_OK;
}

// The same for a text the control takes in to keep, send or parse: one longer than the served
// objects take (MaxCallText) is refused with E_INVALIDARG, before it is copied.
inline HRESULT bounded_text_argument(const std::vector<VARIANT>& args, std::size_t index,
                                     std::string& text)
{
    if (index < args.size() && args[index].vt() == VT_BSTR &&
        args[index].bstrVal().size() > MaxCallText)
        return E_INVALIDARG;
    const HRESULT hr = text_argument(args, index, text);
    if (SUCCEEDED(hr) && text.size() > MaxCallText) {
        text.clear();
        return E_INVALIDARG;
    }
    return hr;
}

template <class T>
inline HRESULT number_argument(const std::vector<VARIANT>& args, std::size_t index, T& number)
{
    if (index >= args.size())
        return DISP_E_BADPARAMCOUNT;
    VARIANT value;
    const HRESULT hr = VariantChangeType(value, args[index], sizeof(T) == 2 ? VT_I2 : VT_I4);
    if (FAILED(hr))
        return hr;
    number = static_cast<T>(sizeof(T) == 2 ? value.iVal() : value.lVal());
    return S_OK;
}

// A dispatch argument; an empty value passes no interface.
inline HRESULT dispatch_argument(const std::vector<VARIANT>& args, std::size_t index,
                                 IDispatch*& out)
{
    if (index >= args.size())
        return DISP_E_BADPARAMCOUNT;
    if (args[index].vt() == VT_EMPTY) {
        out = nullptr;
        return S_OK;
    }
    if (args[index].vt() != VT_DISPATCH)
        return DISP_E_TYPEMISMATCH;
    out = args[index].pdispVal();
    return S_OK;
}

} // namespace dispatch_arguments
