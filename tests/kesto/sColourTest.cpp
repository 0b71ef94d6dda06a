#include <kesto/kesto.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

std::string written(const sColour& c)
{
    std::ostringstream os;
    os << c;
    return os.str();
}

} // namespace

TEST(sColourTest, TextFormsGiveTheColour)
{
    const struct
    {
        const char* text;
        long want;
    } cases[] = {
        {"RGB( 10, 20, 30 )", 0x0A141E},
        {"rgb(1,2,3)", 0x010203},
        {"rgb(255,0,0)", 0xFF0000},
        {"255", 0x0000FF},
        {"rgb(7,8)", 0x070800},
        {"rgb", 0},
        {"green", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(long(sColour(c.text)), c.want);
    }
}

TEST(sColourTest, WritesTheFormItReads)
{
    EXPECT_EQ(written(sColour("RGB( 10, 20, 30 )")), "rgb(10,20,30)");
    EXPECT_EQ(written(sColour("rgb(1,2,3)")), "rgb(1,2,3)");
    EXPECT_EQ(long(sColour(written(sColour(200, 100, 50)).c_str())), long(sColour(200, 100, 50)));
}

TEST(sColourTest, UnsignedLongIsTheWindowsOrder)
{
    const sColour blue(0x00FF0000UL);
    EXPECT_EQ(blue.red(), 0);
    EXPECT_EQ(blue.green(), 0);
    EXPECT_EQ(blue.blue(), 255);
    EXPECT_EQ(long(blue), long(sColour("255")));

    const sColour c(1, 2, 3);
    EXPECT_EQ((unsigned long)c, 0x030201UL);
    EXPECT_EQ(long(c), 0x010203L);
    EXPECT_EQ(long(sColour(0x010203L)), 0x010203L);
}

TEST(sColourTest, OutOfRangeComponentsDoNotOverflow)
{
    // Such texts come from files; the colour is meaningless, but reading it must be safe and give
    // one 32-bit value.
    const struct
    {
        const char* text;
        long want;
    } cases[] = {
        // A component too large for an integer is not read: it and those after it stay 0.
        {"rgb(1,99999999999,2)", 0x010000},
        // The filter drops the "-"; components are not masked: (5 << 16) + 2147483647 * 256 +
        // 2147483647, kept to 32 bits (0x00050000 + 0xFFFFFF00 + 0x7FFFFFFF).
        {"rgb(-5,2147483647,2147483647)", 0x8004FEFF},
        // A number too large for a long is no number: the colour stays 0.
        {"99999999999999999999", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(long(sColour(c.text)), c.want);
    }
}
