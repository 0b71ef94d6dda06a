#pragma once

#include <com/IUnknown.h>
#include <com/Variant.h>

// Type information is not carried over: objects answer GetTypeInfoCount with 0. The type exists
// so that GetTypeInfo keeps its place among the slots.
class ITypeInfo;

// The arguments of one Invoke, as automation passes them: the positional arguments in reverse
// order (the last argument first), named arguments before them. A property put names its value
// DISPID_PROPERTYPUT.
struct DISPPARAMS
{
    VARIANT* rgvarg = nullptr;
    DISPID* rgdispidNamedArgs = nullptr;
    unsigned cArgs = 0;
    unsigned cNamedArgs = 0;
};

// Invoke flags.
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;

constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;

constexpr LCID LOCALE_USER_DEFAULT = 0x400;

// Late-bound access to an object's properties and methods by dispatch id. Names are UTF-8.
class IDispatch : public IUnknown
{
public:
    static constexpr IID iid() { return make_guid("00020400-0000-0000-C000-000000000046"); }

    virtual HRESULT GetTypeInfoCount(unsigned* count) = 0;
    virtual HRESULT GetTypeInfo(unsigned index, LCID lcid, ITypeInfo** info) = 0;
    // Maps a member name (names[0], compared ignoring ASCII case) and its parameter names to ids.
    // `riid` must be IID_NULL (else DISP_E_UNKNOWNINTERFACE); a name not known gives
    // DISP_E_UNKNOWNNAME with DISPID_UNKNOWN in its place.
    virtual HRESULT GetIDsOfNames(const IID& riid, const char* const* names, unsigned count,
                                  LCID lcid, DISPID* ids) = 0;
    // Gets or puts a property or calls a method. `result` may be null when the caller does not
    // want the value.
    virtual HRESULT Invoke(DISPID member, const IID& riid, LCID lcid, WORD flags,
                           DISPPARAMS* params, VARIANT* result) = 0;

protected:
    ~IDispatch() = default;
};

constexpr IID IID_IDispatch = IDispatch::iid();

// GetTypeInfoCount and GetTypeInfo of an object without type information (every object here).
inline HRESULT no_type_info_count(unsigned* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}
inline HRESULT no_type_info(ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return DISP_E_BADINDEX;
}
