/*
 * Pins down how ids are written and read: make_guid, the braced registry form, the bare UUID form
 * and the bus names derived from a class. Most expectations are measured against one control id.
 * Where a text should be refused, the output starts with another value, which shows that a failed
 * read resets it to GUID_NULL instead of leaving it alone.
 */
#include <com/ComApi.h>
#include <com/Guid.h>

#include <gtest/gtest.h>

namespace {
constexpr CLSID control = make_guid("8E64C025-80C6-11D0-9263-00C0D15700EA");
} // namespace

TEST(GuidTest, FieldsFollowTheTextInOrder)
{
    EXPECT_EQ(control.Data1, 0x8E64C025u);
    EXPECT_EQ(control.Data2, 0x80C6u);
    EXPECT_EQ(control.Data3, 0x11D0u);
    // The fourth group of the text gives the first two bytes, 0x92 and 0x63; the twelve digits of
    // the fifth give the other six.
    const std::uint8_t tail[8] = {0x92, 0x63, 0x00, 0xC0, 0xD1, 0x57, 0x00, 0xEA};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(control.Data4[i], tail[i]) << i;
}

TEST(GuidTest, RegistryFormIsBracedUpperCaseAndReadsBackInEitherCase)
{
    EXPECT_EQ(StringFromCLSID(control), "{8E64C025-80C6-11D0-9263-00C0D15700EA}");
    for (const char* text :
         {"{8E64C025-80C6-11D0-9263-00C0D15700EA}", "{8e64c025-80c6-11d0-9263-00c0d15700ea}"}) {
        SCOPED_TRACE(text);
        CLSID read;
        EXPECT_EQ(CLSIDFromString(text, read), S_OK);
        EXPECT_EQ(read, control);
    }
}

TEST(GuidTest, MalformedTextIsRefusedAndGivesTheNullId)
{
    // The last row has the form of a ProgID, which is looked up with CLSIDFromProgID and is not
    // accepted as an id here.
    const char* cases[] = {
        "",
        "8E64C025-80C6-11D0-9263-00C0D15700EA",    // no braces
        "{8E64C025-80C6-11D0-9263-00C0D15700E}",   // a digit short
        "{8E64C025-80C6-11D0-9263-00C0D15700EAA}", // a digit over
        "{8E64C025-80C6-11D0-9263-00C0D15700EG}",  // not hex
        "{8E64C025+80C6-11D0-9263-00C0D15700EA}",  // wrong separator
        "Tevo.Application",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        CLSID read = control;
        EXPECT_EQ(CLSIDFromString(text, read), CO_E_CLASSSTRING);
        EXPECT_EQ(read, GUID_NULL);
        IID iid = control;
        EXPECT_EQ(IIDFromString(text, iid), CO_E_IIDSTRING);
        EXPECT_EQ(iid, GUID_NULL);
    }
}

TEST(GuidTest, BusNamesAreValidAndDifferPerClassAndUse)
{
    // Differs from control in one digit only, so the names can differ only if they carry the whole
    // first group.
    const CLSID other = make_guid("8E64C026-80C6-11D0-9263-00C0D15700EA");
    const std::string name = ClassBusName(control);
    // The word in front of the id is needed: an element of a well-known bus name may not begin
    // with a digit, and this id begins with 8.
    EXPECT_EQ(name, "org.lindral.Com.Class_8E64C025_80C6_11D0_9263_00C0D15700EA");
    EXPECT_NE(name, ClassBusName(other));
    EXPECT_NE(name, ActiveBusName(control));
    EXPECT_EQ(ActiveBusName(control),
              "org.lindral.Com.Active_8E64C025_80C6_11D0_9263_00C0D15700EA");
}

TEST(GuidTest, UuidTextIsReadWithoutBracesOnly)
{
    const struct
    {
        const char* text;
        RPC_STATUS want;
    } cases[] = {
        {"8E64C025-80C6-11D0-9263-00C0D15700EA", RPC_S_OK},
        {"8e64c025-80c6-11d0-9263-00c0d15700ea", RPC_S_OK},
        {"{8E64C025-80C6-11D0-9263-00C0D15700EA}", RPC_S_INVALID_STRING_UUID},
        {"8E64C025-80C6-11D0-9263-00C0D15700E", RPC_S_INVALID_STRING_UUID},
        {"8E64C025-80C6-11D0-9263-00C0D15700EAA", RPC_S_INVALID_STRING_UUID},
        {"8E64C025-80C6-11D0-9263+00C0D15700EA", RPC_S_INVALID_STRING_UUID},
        {"8E64C025-80C6-11D0-9263-00C0D15700EX", RPC_S_INVALID_STRING_UUID},
        {"", RPC_S_INVALID_STRING_UUID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        GUID read = make_guid("11111111-2222-3333-4444-555555555555");
        EXPECT_EQ(UuidFromString(c.text, read), c.want);
        EXPECT_EQ(read, c.want == RPC_S_OK ? control : GUID_NULL);
    }
    // Holds the number Windows gives this code, not just its name.
    EXPECT_EQ(RPC_S_INVALID_STRING_UUID, 1705);
}
