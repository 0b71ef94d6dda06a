#pragma once

#include <com/HResult.h>

#include <cstdint>
#include <string>
#include <vector>

class IDispatch;
class IUnknown;

// The automation value types this system passes; numbered as the Windows VARENUM.
using VARTYPE = std::uint16_t;
enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    VT_ARRAY = 0x2000, // combined with the element type: VT_ARRAY | VT_UI1 is a byte array
};

using VARIANT_BOOL = std::int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// One automation value: empty, a 16- or 32-bit number, a text, a truth value, a dispatch or
// plain interface, or an array of bytes (post data). A text (VT_BSTR) is UTF-8 held by the
// variant; there is no separate BSTR type, nor a separate safe-array type: the bytes are held by
// the variant. The variant owns one reference on its interface: copies add one, clearing
// releases it. Only the first five kinds cross to other processes.
// Reading a member of another type gives 0, false, "" or null; VariantChangeType converts.
class VARIANT
{
public:
    VARIANT() = default;
    VARIANT(const VARIANT& other);
    VARIANT(VARIANT&& other) noexcept;
    VARIANT& operator=(const VARIANT& other);
    VARIANT& operator=(VARIANT&& other) noexcept;
    ~VARIANT();

    static VARIANT I2(std::int16_t value);
    static VARIANT I4(std::int32_t value);
    static VARIANT Bstr(std::string text);
    static VARIANT Bool(bool value);
    // Adds a reference on `dispatch` (which may be null: a VT_DISPATCH holding nothing).
    static VARIANT Dispatch(IDispatch* dispatch);
    // Adds a reference on `unknown` (which may be null).
    static VARIANT Unknown(IUnknown* unknown);
    // VT_ARRAY | VT_UI1 holding a copy of the bytes.
    static VARIANT ByteArray(std::vector<std::uint8_t> bytes);

    VARTYPE vt() const { return type; }
    std::int16_t iVal() const { return type == VT_I2 ? i2 : 0; }
    std::int32_t lVal() const { return type == VT_I4 ? i4 : 0; }
    VARIANT_BOOL boolVal() const { return type == VT_BOOL ? boolean : VARIANT_FALSE; }
    const std::string& bstrVal() const;
    // The interface held, without a reference of the caller's own; valid while the variant is.
    IDispatch* pdispVal() const { return type == VT_DISPATCH ? dispatch : nullptr; }
    // The same for VT_UNKNOWN.
    IUnknown* punkVal() const { return type == VT_UNKNOWN ? unknown : nullptr; }
    // The bytes of a byte array; empty for any other type.
    const std::vector<std::uint8_t>& byteArray() const;

    // Back to VT_EMPTY, releasing what was held.
    void Clear();

private:
    VARTYPE type = VT_EMPTY;
    std::int16_t i2 = 0;
    std::int32_t i4 = 0;
    VARIANT_BOOL boolean = VARIANT_FALSE;
    std::string text;
    IDispatch* dispatch = nullptr; // one reference owned while type is VT_DISPATCH
    IUnknown* unknown = nullptr;   // one reference owned while type is VT_UNKNOWN
    std::vector<std::uint8_t> bytes;
};

// Converts `in` to the type `vt` into `out` (which may be `in` itself), as the automation
// coercions do for this subset: numbers and truth values into each other (true is -1), texts of
// decimal integers to numbers, numbers to decimal text, truth values to "-1" or "0", the empty
// value to 0, false or "". DISP_E_TYPEMISMATCH when the value does not convert, DISP_E_OVERFLOW
// when a number does not fit, DISP_E_BADVARTYPE for a type outside the subset; `out` is then
// left as it was.
[[nodiscard]] HRESULT VariantChangeType(VARIANT& out, const VARIANT& in, VARTYPE vt);
