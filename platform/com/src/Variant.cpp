/*
 * Implements a tagged value that can hold a number, a truth value, text, bytes or an interface
 * pointer, and converts it from one type to another. The tag decides which member counts. A
 * non-null interface pointer stands for one reference that the value owns: copying adds one,
 * moving hands it over, and Clear() gives it back. Copy assignment goes through move assignment,
 * which clears the old value first. Conversions assign the output only once they have succeeded,
 * so a failed one leaves it as it was, and input and output may be the same variant.
 */
#include <com/IDispatch.h>

#include <platform/AsciiText.h>
#include <com/Variant.h>

#include <charconv>
#include <limits>
#include <utility>

namespace {

// Adds a reference on the object, when there is one, and returns it.
template <class T> T* add_ref(T* object)
{
    if (object)
        object->AddRef();
    return object;
}

} // namespace

// Only the pointer that the tag names is copied and counted; the other becomes null, so that
// Clear() releases exactly what was added here.
VARIANT::VARIANT(const VARIANT& other)
    : type(other.type), i2(other.i2), i4(other.i4), boolean(other.boolean), text(other.text),
      dispatch(add_ref(other.type == VT_DISPATCH ? other.dispatch : nullptr)),
      unknown(add_ref(other.type == VT_UNKNOWN ? other.unknown : nullptr)), bytes(other.bytes)
{
}

// The references change owner without being counted again. The source must end up with null
// pointers, or its destructor would release what now belongs to this value.
VARIANT::VARIANT(VARIANT&& other) noexcept
    : type(std::exchange(other.type, VT_EMPTY)), i2(other.i2), i4(other.i4), boolean(other.boolean),
      text(std::move(other.text)), dispatch(std::exchange(other.dispatch, nullptr)),
      unknown(std::exchange(other.unknown, nullptr)), bytes(std::move(other.bytes))
{
}

VARIANT& VARIANT::operator=(const VARIANT& other)
{
    if (this != &other) {
        // The copy takes its references before the old value drops its own. Releasing first could
        // destroy an object that is kept alive only through the value being replaced.
        VARIANT copy(other);
        *this = std::move(copy);
    }
    return *this;
}

VARIANT& VARIANT::operator=(VARIANT&& other) noexcept
{
    // Without this test a self-move would clear the value and then move from the emptied one.
    if (this != &other) {
        // The old references must be given back before the pointers are overwritten.
        Clear();
        type = std::exchange(other.type, VT_EMPTY);
        i2 = other.i2;
        i4 = other.i4;
        boolean = other.boolean;
        text = std::move(other.text);
        dispatch = std::exchange(other.dispatch, nullptr);
        unknown = std::exchange(other.unknown, nullptr);
        bytes = std::move(other.bytes);
    }
    return *this;
}

VARIANT::~VARIANT()
{
    Clear();
}

VARIANT VARIANT::I2(std::int16_t value)
{
    VARIANT v;
    v.type = VT_I2;
    v.i2 = value;
    return v;
}

VARIANT VARIANT::I4(std::int32_t value)
{
    VARIANT v;
    v.type = VT_I4;
    v.i4 = value;
    return v;
}

VARIANT VARIANT::Bstr(std::string text)
{
    VARIANT v;
    v.type = VT_BSTR;
    v.text = std::move(text);
    return v;
}

VARIANT VARIANT::Bool(bool value)
{
    VARIANT v;
    v.type = VT_BOOL;
    // The numeric value of the constant chosen here is what number_of later reads when a truth
    // value is turned into a number or text.
    v.boolean = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

VARIANT VARIANT::Dispatch(IDispatch* dispatch)
{
    VARIANT v;
    v.type = VT_DISPATCH;
    // The variant takes a reference of its own and the caller keeps its own. Null is accepted and
    // gives a VT_DISPATCH value without an object.
    v.dispatch = add_ref(dispatch);
    return v;
}

VARIANT VARIANT::Unknown(IUnknown* unknown)
{
    VARIANT v;
    v.type = VT_UNKNOWN;
    v.unknown = add_ref(unknown);
    return v;
}

VARIANT VARIANT::ByteArray(std::vector<std::uint8_t> bytes)
{
    VARIANT v;
    v.type = static_cast<VARTYPE>(VT_ARRAY | VT_UI1);
    v.bytes = std::move(bytes);
    return v;
}

// For another tag this answers a shared empty vector, so callers need not check the type first.
// The reference to held bytes is good only until the variant is changed or destroyed.
const std::vector<std::uint8_t>& VARIANT::byteArray() const
{
    static const std::vector<std::uint8_t> none;
    return type == (VT_ARRAY | VT_UI1) ? bytes : none;
}

const std::string& VARIANT::bstrVal() const
{
    static const std::string none;
    return type == VT_BSTR ? text : none;
}

void VARIANT::Clear()
{
    // Released last: the object's Release may reach this variant again (through a proxy's
    // teardown, for instance), which must then find it empty.
    IDispatch* held = std::exchange(dispatch, nullptr);
    IUnknown* held_unknown = std::exchange(unknown, nullptr);
    type = VT_EMPTY;
    i2 = 0;
    i4 = 0;
    boolean = VARIANT_FALSE;
    text.clear();
    bytes.clear();
    if (held)
        held->Release();
    if (held_unknown)
        held_unknown->Release();
}

namespace {

// The value as a 64-bit number, for the conversions to numbers and truth values.
HRESULT number_of(const VARIANT& in, std::int64_t& number)
{
    switch (in.vt()) {
    // An empty value counts as zero, so it converts to 0, or to false, instead of failing.
    case VT_EMPTY:
        number = 0;
        return S_OK;
    case VT_I2:
        number = in.iVal();
        return S_OK;
    case VT_I4:
        number = in.lVal();
        return S_OK;
    case VT_BOOL:
        number = in.boolVal();
        return S_OK;
    case VT_BSTR: {
        std::string_view text = trim_blanks(in.bstrVal());
        // from_chars takes a leading minus but not a plus, so one plus is removed first: "+42"
        // gives 42.
        if (!text.empty() && text.front() == '+')
            text.remove_prefix(1);
        if (text.empty())
            return DISP_E_TYPEMISMATCH;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // Text that is a number but does not fit 64 bits is told apart from text that is no number
        // at all.
        if (error == std::errc::result_out_of_range)
            return DISP_E_OVERFLOW;
        // The whole text must be used up: "12abc" and "4.5" stop early and are mismatches. The
        // number may already have been written by then, so callers use it only on success.
        if (error != std::errc() || end != text.data() + text.size())
            return DISP_E_TYPEMISMATCH;
        return S_OK;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

} // namespace

HRESULT VariantChangeType(VARIANT& out, const VARIANT& in, VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY:
        out.Clear();
        return S_OK;
    case VT_I2:
    case VT_I4: {
        std::int64_t number = 0;
        const HRESULT hr = number_of(in, number);
        if (FAILED(hr))
            return hr;
        // The value arrives as 64 bits, so the range can be checked before narrowing: 40000
        // becomes a VT_I4, but for VT_I2 it is above 32767 and overflows.
        if (vt == VT_I2) {
            if (number < std::numeric_limits<std::int16_t>::min() ||
                number > std::numeric_limits<std::int16_t>::max())
                return DISP_E_OVERFLOW;
            out = VARIANT::I2(static_cast<std::int16_t>(number));
        } else {
            if (number < std::numeric_limits<std::int32_t>::min() ||
                number > std::numeric_limits<std::int32_t>::max())
                return DISP_E_OVERFLOW;
            out = VARIANT::I4(static_cast<std::int32_t>(number));
        }
        return S_OK;
    }
    case VT_BOOL: {
        // The two words are tried first because number_of would reject them. Other text has to be
        // a number: "0" gives false, "-3" gives true, "yes" is a mismatch.
        if (in.vt() == VT_BSTR) {
            const std::string_view text = trim_blanks(in.bstrVal());
            if (ascii_equal_ignoring_case(text, "true")) {
                out = VARIANT::Bool(true);
                return S_OK;
            }
            if (ascii_equal_ignoring_case(text, "false")) {
                out = VARIANT::Bool(false);
                return S_OK;
            }
        }
        std::int64_t number = 0;
        const HRESULT hr = number_of(in, number);
        if (FAILED(hr))
            return hr;
        out = VARIANT::Bool(number != 0);
        return S_OK;
    }
    case VT_BSTR:
        switch (in.vt()) {
        case VT_EMPTY:
            out = VARIANT::Bstr("");
            return S_OK;
        case VT_I2:
        case VT_I4:
        case VT_BOOL: {
            // The result can be ignored because number_of does not fail for these three types. A
            // truth value therefore becomes the digits of its number, not a word.
            std::int64_t number = 0;
            (void)number_of(in, number);
            out = VARIANT::Bstr(std::to_string(number));
            return S_OK;
        }
        case VT_BSTR:
            out = VARIANT(in);
            return S_OK;
        default:
            return DISP_E_TYPEMISMATCH;
        }
    case VT_DISPATCH:
        // An unknown value is not asked whether it also offers IDispatch; it is simply a mismatch.
        if (in.vt() != VT_DISPATCH)
            return DISP_E_TYPEMISMATCH;
        out = VARIANT(in);
        return S_OK;
    case VT_UNKNOWN:
        // Every interface is an IUnknown: a dispatch value is taken as its plain interface.
        if (in.vt() == VT_UNKNOWN)
            out = VARIANT(in);
        else if (in.vt() == VT_DISPATCH)
            out = VARIANT::Unknown(in.pdispVal());
        else
            return DISP_E_TYPEMISMATCH;
        return S_OK;
    case VT_ARRAY | VT_UI1:
        // Bytes are only copied from another byte array; text is not reinterpreted as bytes.
        if (in.vt() != (VT_ARRAY | VT_UI1))
            return DISP_E_TYPEMISMATCH;
        out = VARIANT(in);
        return S_OK;
    default:
        // This means the requested type is not supported whatever the input, while a type mismatch
        // means this input cannot become a supported type.
        return DISP_E_BADVARTYPE;
    }
}
