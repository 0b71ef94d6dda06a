/*
 * Pins how the string class tells a null text from an empty one, how it orders texts and how it
 * owns its buffer. A null text converts to a null pointer while get() still gives a readable "",
 * and is_empty() holds for null but not for "". The later tests cover copies, assignment from its
 * own text, taking over a heap buffer and writing to a stream.
 */
#include <kesto/sString.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

TEST(sStringTest, NullAndEmptyTextsDiffer)
{
    sString null_text;
    EXPECT_EQ(static_cast<char*>(null_text), nullptr);
    EXPECT_STREQ(null_text.get(), "");
    EXPECT_EQ(null_text.size(), 0);
    EXPECT_TRUE(null_text.is_empty());

    sString empty_text("");
    EXPECT_NE(static_cast<char*>(empty_text), nullptr);
    EXPECT_STREQ(empty_text.get(), "");
    EXPECT_EQ(empty_text.size(), 0);
    EXPECT_FALSE(empty_text.is_empty());

    sString text("abc");
    EXPECT_EQ(text.size(), 3);
    EXPECT_EQ(text[1], 'b');
    // empty() is a command, not a question: it drops the text and returns the string to the null
    // state, not to "".
    text.empty();
    EXPECT_TRUE(text.is_empty());
    EXPECT_EQ(static_cast<char*>(text), nullptr);
}

TEST(sStringTest, ComparisonOrdersNullFirstFromBothSides)
{
    const char* null = nullptr;
    // The row with "z" needs bytes compared as unsigned: 0xC3 is 195 and sorts after 'z' (122),
    // but as a signed char it would be -61 and sort before it.
    const struct
    {
        const char* a;
        const char* b;
        int want; // sign of a compared with b
    } cases[] = {
        {null, null, 0},
        {null, "", -1},
        {"", null, 1},
        {null, "a", -1},
        {"a", null, 1},
        {"", "a", -1},
        {"a", "a", 0},
        {"a", "b", -1},
        {"b", "a", 1},
        {"ab", "a", 1},
        {"B", "a", -1},
        {"z", "\xC3\xA4", -1},
        {"\xC3\xA4", "\xC3\xA5", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)"));
        sString a(c.a), b(c.b);
        int got = a.compare(c.b);
        // Only the sign of the result counts, so it is folded to -1, 0 or 1: a result of 7 gives 1
        // - 0 = 1.
        EXPECT_EQ((got > 0) - (got < 0), c.want);
        int reverse = b.compare(c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.want);
        EXPECT_EQ(a == b, c.want == 0);
        EXPECT_EQ(a != b, c.want != 0);
        EXPECT_EQ(a < b, c.want < 0);
        EXPECT_EQ((b < a), (c.want > 0));
        EXPECT_EQ(a == c.b, c.want == 0);
        EXPECT_EQ(c.a == b, c.want == 0);
        EXPECT_EQ(a != c.b, c.want != 0);
        EXPECT_EQ(c.a != b, c.want != 0);
        EXPECT_EQ(a < c.b, c.want < 0);
        EXPECT_EQ(c.a < b, c.want < 0);
    }
}

TEST(sStringTest, CopiesAndAssignmentsOwnTheirText)
{
    char buffer[] = "start";
    sString a(buffer);
    buffer[0] = 'X';
    EXPECT_STREQ(a.get(), "start");

    sString b(a);
    EXPECT_NE(static_cast<char*>(b), static_cast<char*>(a));
    b[0] = 'S';
    EXPECT_STREQ(a.get(), "start");

    b = a;
    EXPECT_STREQ(b.get(), "start");
    b = "other";
    EXPECT_STREQ(b.get(), "other");
    b = static_cast<const char*>(nullptr);
    EXPECT_TRUE(b.is_empty());
    b.set("set");
    EXPECT_STREQ(b.get(), "set");
}

TEST(sStringTest, AssigningItsOwnTextLeavesItUntouched)
{
    sString s("keep me");
    // The source is the string's own buffer, so freeing the old text before copying would read
    // released memory.
    s = static_cast<char*>(s);
    EXPECT_STREQ(s.get(), "keep me");
    s.set(s);
    EXPECT_STREQ(s.get(), "keep me");
    const sString& same = s;
    s = same;
    EXPECT_STREQ(s.get(), "keep me");
}

TEST(sStringTest, SetToAdoptsTheBuffer)
{
    sString s("old");
    // Four bytes hold "new" and its terminating null. From set_to on the string owns the buffer,
    // so the test doesn't delete it.
    char* buffer = new char[4];
    std::strcpy(buffer, "new");
    s.set_to(buffer);
    EXPECT_EQ(static_cast<char*>(s), buffer);
    s.set_to(static_cast<char*>(s));
    EXPECT_STREQ(s.get(), "new");
    s.set_to(nullptr);
    EXPECT_TRUE(s.is_empty());
}

TEST(sStringTest, WritesItsText)
{
    std::ostringstream out;
    out << sString("a") << '|' << sString() << '|' << sString("") << '|';
    sString("b").write(out);
    EXPECT_EQ(out.str(), "a|||b");
}
