/*
 * Checks the value semantics of VARIANT and the conversions of VariantChangeType, within one
 * process and without a server. Interface references are followed through reference_count of an
 * object that a ComPtr keeps alive, so a count of 1 means that no VARIANT holds it any more. The
 * conversions run from a table of inputs, target types and expected results. The remaining tests
 * cover reading a value through the accessor of another type, converting a value into itself, and
 * byte arrays.
 */
#include "ComFixture.h"

#include <com/Com.h>

#include <gtest/gtest.h>

namespace {
// An object that refuses every member, since the tests only count references to it or compare its
// pointer and never call it.
class Plain final : public DispatchObject<>
{
public:
    Plain() : DispatchObject({}) {}

protected:
    HRESULT Call(DISPID, WORD, std::vector<VARIANT>&, VARIANT&) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
};
} // namespace

TEST(VariantTest, DispatchReferenceFollowsCopiesMovesAndClear)
{
    ComPtr<IDispatch> object(new Plain);
    {
        VARIANT held = VARIANT::Dispatch(object.get());
        EXPECT_EQ(reference_count(object.get()), 2u);
        VARIANT copy = held;
        EXPECT_EQ(reference_count(object.get()), 3u);
        VARIANT moved = std::move(copy);
        EXPECT_EQ(reference_count(object.get()), 3u);
        // The move handed its reference over, so the count stayed at 3 and the source must be left
        // empty, or both would release the same reference.
        EXPECT_EQ(copy.vt(), VT_EMPTY);
        // Overwriting with a number has to release the object held before: 3 falls to 2, the
        // ComPtr and `held`.
        moved = VARIANT::I4(1);
        EXPECT_EQ(reference_count(object.get()), 2u);
        held.Clear();
        EXPECT_EQ(reference_count(object.get()), 1u);
        held = VARIANT::Dispatch(object.get());
        held = held; // self-assignment keeps the one reference
        EXPECT_EQ(reference_count(object.get()), 2u);
    }
    EXPECT_EQ(reference_count(object.get()), 1u);
}

// An accessor does not convert: the text "12" reads as 0 through lVal, not 12, and a pointer
// accessor gives null.
TEST(VariantTest, MembersOfAnotherTypeReadAsNothing)
{
    const VARIANT text = VARIANT::Bstr("12");
    EXPECT_EQ(text.lVal(), 0);
    EXPECT_EQ(text.iVal(), 0);
    EXPECT_EQ(text.boolVal(), VARIANT_FALSE);
    EXPECT_EQ(text.pdispVal(), nullptr);
    EXPECT_EQ(VARIANT::I4(5).bstrVal(), "");
    EXPECT_EQ(VARIANT::Bool(true).boolVal(), VARIANT_TRUE);
}

TEST(VariantTest, ChangeTypeConvertsWithinTheSubset)
{
    // `want` counts only in rows that succeed, so failing rows leave it empty. True converts to
    // -1, the value of VARIANT_TRUE, both as number and as text. I2 ends at 32767, so 40000
    // overflows while -32768 still fits.
    const struct
    {
        const char* name;
        VARIANT in;
        VARTYPE to;
        HRESULT hr;
        VARIANT want;
    } cases[] = {
        {"text to I4", VARIANT::Bstr(" -42 "), VT_I4, S_OK, VARIANT::I4(-42)},
        {"text with plus to I4", VARIANT::Bstr("+7"), VT_I4, S_OK, VARIANT::I4(7)},
        {"text with letters", VARIANT::Bstr("12abc"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"decimal text", VARIANT::Bstr("3.5"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"empty text", VARIANT::Bstr(""), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"text over I4", VARIANT::Bstr("2147483648"), VT_I4, DISP_E_OVERFLOW, {}},
        {"I4 over I2", VARIANT::I4(40000), VT_I2, DISP_E_OVERFLOW, {}},
        {"I4 to I2", VARIANT::I4(-32768), VT_I2, S_OK, VARIANT::I2(-32768)},
        {"I2 to I4", VARIANT::I2(-5), VT_I4, S_OK, VARIANT::I4(-5)},
        {"true to I4", VARIANT::Bool(true), VT_I4, S_OK, VARIANT::I4(-1)},
        {"empty to I4", VARIANT(), VT_I4, S_OK, VARIANT::I4(0)},
        {"empty to text", VARIANT(), VT_BSTR, S_OK, VARIANT::Bstr("")},
        {"I4 to text", VARIANT::I4(-12), VT_BSTR, S_OK, VARIANT::Bstr("-12")},
        {"true to text", VARIANT::Bool(true), VT_BSTR, S_OK, VARIANT::Bstr("-1")},
        {"number to bool", VARIANT::I4(2), VT_BOOL, S_OK, VARIANT::Bool(true)},
        {"zero to bool", VARIANT::I2(0), VT_BOOL, S_OK, VARIANT::Bool(false)},
        {"word to bool", VARIANT::Bstr("TRUE"), VT_BOOL, S_OK, VARIANT::Bool(true)},
        {"numeric text to bool", VARIANT::Bstr("0"), VT_BOOL, S_OK, VARIANT::Bool(false)},
        {"other text to bool", VARIANT::Bstr("yes"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        {"number to dispatch", VARIANT::I4(1), VT_DISPATCH, DISP_E_TYPEMISMATCH, {}},
        {"type outside the subset", VARIANT::I4(1), 5 /* VT_R8 */, DISP_E_BADVARTYPE, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand so that a failed conversion can be seen to leave its destination as it
        // was.
        VARIANT out = VARIANT::Bstr("untouched");
        EXPECT_EQ(VariantChangeType(out, c.in, c.to), c.hr);
        const VARIANT& want = SUCCEEDED(c.hr) ? c.want : VARIANT::Bstr("untouched");
        // Every accessor is compared whatever the type, which works because those of other types
        // read as nothing on both sides.
        EXPECT_EQ(out.vt(), want.vt());
        EXPECT_EQ(out.lVal(), want.lVal());
        EXPECT_EQ(out.iVal(), want.iVal());
        EXPECT_EQ(out.boolVal(), want.boolVal());
        EXPECT_EQ(out.bstrVal(), want.bstrVal());
    }
}

// Source and destination are the same object, so the text must be read before the result replaces
// it.
TEST(VariantTest, ChangeTypeInPlace)
{
    VARIANT value = VARIANT::Bstr("15");
    EXPECT_EQ(VariantChangeType(value, value, VT_I4), S_OK);
    EXPECT_EQ(value.vt(), VT_I4);
    EXPECT_EQ(value.lVal(), 15);
}

TEST(VariantTest, PlainInterfaceReferenceFollowsCopiesAndClear)
{
    ComPtr<IDispatch> object(new Plain);
    // A raw pointer that adds no reference, so the count of 2 below is the ComPtr and `held`.
    IUnknown* unknown = object.get();
    {
        VARIANT held = VARIANT::Unknown(unknown);
        EXPECT_EQ(held.vt(), VT_UNKNOWN);
        EXPECT_EQ(held.punkVal(), unknown);
        EXPECT_EQ(held.pdispVal(), nullptr);
        EXPECT_EQ(reference_count(object.get()), 2u);
        VARIANT copy = held;
        EXPECT_EQ(reference_count(object.get()), 3u);
        VARIANT moved = std::move(copy);
        EXPECT_EQ(copy.punkVal(), nullptr);
        EXPECT_EQ(reference_count(object.get()), 3u);
        moved.Clear();
        EXPECT_EQ(reference_count(object.get()), 2u);
        VARIANT from_dispatch;
        // The temporary source drops its reference at the end of this statement, which leaves
        // three: the ComPtr, `held` and `from_dispatch`.
        EXPECT_EQ(VariantChangeType(from_dispatch, VARIANT::Dispatch(object.get()), VT_UNKNOWN),
                  S_OK);
        EXPECT_EQ(from_dispatch.punkVal(), unknown);
        EXPECT_EQ(reference_count(object.get()), 3u);
        EXPECT_EQ(VariantChangeType(from_dispatch, VARIANT::I4(1), VT_UNKNOWN),
                  DISP_E_TYPEMISMATCH);
    }
    EXPECT_EQ(reference_count(object.get()), 1u);
}

TEST(VariantTest, ByteArrayHoldsItsBytes)
{
    // The zero in second place would cut the data to one byte if it were handled as
    // zero-terminated text.
    const std::vector<std::uint8_t> bytes{'a', 0, 0xFF, '&'};
    VARIANT data = VARIANT::ByteArray(bytes);
    EXPECT_EQ(data.vt(), VT_ARRAY | VT_UI1);
    EXPECT_EQ(data.byteArray(), bytes);
    VARIANT copy = data;
    EXPECT_EQ(copy.byteArray(), bytes);
    EXPECT_EQ(copy.bstrVal(), "");
    VARIANT same;
    EXPECT_EQ(VariantChangeType(same, data, VT_ARRAY | VT_UI1), S_OK);
    EXPECT_EQ(same.byteArray(), bytes);
    EXPECT_EQ(VariantChangeType(same, VARIANT::Bstr("a"), VT_ARRAY | VT_UI1), DISP_E_TYPEMISMATCH);
    data.Clear();
    EXPECT_TRUE(data.byteArray().empty());
    EXPECT_TRUE(VARIANT::Bstr("x").byteArray().empty());
}
