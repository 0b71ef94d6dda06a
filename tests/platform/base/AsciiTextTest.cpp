// The text helpers: ASCII-only case folding, hexadecimal digits and trimming.
#include <platform/AsciiText.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AsciiTextTest, CaseFoldsAsciiLettersOnly)
{
    EXPECT_EQ(ascii_lowered("Tevo.Application"), "tevo.application");
    // UTF-8 bytes are never folded: "Ä" stays what it is.
    EXPECT_EQ(ascii_lowered("\xc3\x84Z@["), "\xc3\x84z@[");
    const struct
    {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"GIF", ".gif", false}, {".GIF", ".gif", true},    {"", "", true},
        {"ab", "abc", false},   {"\xc3\x84", "\xc3\xa4", false}, {"[", "{", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(ascii_equal_ignoring_case(c.a, c.b), c.equal);
    }
}

TEST(AsciiTextTest, PrefixesCompareButForTheCaseOfAsciiLetters)
{
    const struct
    {
        const char* text;
        const char* prefix;
        bool starts;
    } cases[] = {{"HTTP://host/", "http://", true}, {"https://h", "http://", false},
                 {"http:/", "http://", false},     {"", "", true},
                 {"x", "", true},                  {"\xc3\x84" "b", "\xc3\xa4", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.prefix);
        EXPECT_EQ(ascii_starts_with_ignoring_case(c.text, c.prefix), c.starts);
    }
}

TEST(AsciiTextTest, HexDigitsHaveTheirValueAndEveryOtherCharacterNone)
{
    const struct
    {
        char c;
        int value;
    } cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'g', -1},
                 {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {' ', -1}, {'\xc3', -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.c);
        EXPECT_EQ(ascii_hex_value(c.c), c.value);
    }
}

TEST(AsciiTextTest, TrimsTheGivenBlanksAtBothEnds)
{
    EXPECT_EQ(trim_blanks(" \t key = v \t"), "key = v");
    EXPECT_EQ(trim_blanks(" \t "), "");
    EXPECT_EQ(trim_blanks(""), "");
    EXPECT_EQ(trim_blanks("\rvalue\r"), "\rvalue\r");
    EXPECT_EQ(trim_blanks("\r\fvalue \v", " \t\r\v\f"), "value");
}

} // namespace
