// The text helpers: ASCII-only case folding, hexadecimal digits, blanks and trimming.
#include <platform/AsciiText.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AsciiTextTest, CaseFoldsAsciiLettersOnly)
{
    EXPECT_EQ(ascii_lowered("Tevo.Application"), "tevo.application");
    // UTF-8 bytes are never folded: "Ä" stays what it is.
    EXPECT_EQ(ascii_lowered("\xc3\x84Z@["), "\xc3\x84z@[");
    // '[' and '{' differ by 0x20, just as 'A' and 'a' do, so a comparison that merely ignores that
    // bit would wrongly call them equal.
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
    // An empty prefix fits every text, and a text shorter than its prefix never starts with it.
    // The literal "\xc3\x84" "b" is split because the hexadecimal escape would otherwise take the
    // b as a further digit.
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
    // The refused characters sit right beside the valid ranges: '/' and ':' around the digits, '@'
    // and 'G' around the capitals, '`' and 'g' around the small letters. '\xc3' is negative where
    // char is signed.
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
    // Without a second argument only space and tab are trimmed, so the carriage returns stay; the
    // next call names its own set, which replaces the default.
    EXPECT_EQ(trim_blanks("\rvalue\r"), "\rvalue\r");
    EXPECT_EQ(trim_blanks("\r\fvalue \v", " \t\r\v\f"), "value");
}

TEST(AsciiTextTest, BlanksAreSpaceAndTabAndWhiteSpaceTheCLocaleSix)
{
    // '\b' and '\x0e' enclose the run from tab to carriage return, and '\x1f' and '!' enclose the
    // space, which tests both ranges at their edges.
    const struct
    {
        char c;
        bool blank;
        bool space;
    } cases[] = {
        {' ', true, true},
        {'\t', true, true},
        {'\n', false, true},
        {'\v', false, true},
        {'\f', false, true},
        {'\r', false, true},
        {'\b', false, false},
        {'\x0e', false, false},
        {'\x1f', false, false},
        {'!', false, false},
        {'\0', false, false},
        {'a', false, false},
        // Bytes of UTF-8 sequences, among them what Latin-1 and other locales call blanks (no-break
        // space, next line).
        {'\xa0', false, false},
        {'\x85', false, false},
        {'\xc2', false, false},
        {'\xff', false, false},
    };
    for (const auto& c : cases) {
        // Going through unsigned char shows a high byte as its byte value: '\xa0' is traced as
        // 160, not as -96 where char is signed.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.c)));
        EXPECT_EQ(is_ascii_blank(c.c), c.blank);
        EXPECT_EQ(is_ascii_space(c.c), c.space);
    }
}

TEST(AsciiTextTest, DropsTheGivenBlanksAtTheStartOnly)
{
    // Dropping stops at the first character outside the given set: with " " alone, " \t x" keeps
    // its tab and the space after it. Trailing blanks stay, as in "0815 ".
    const struct
    {
        const char* text;
        const char* blanks;
        const char* left;
    } cases[] = {
        {"  0815 ", " \t", "0815 "}, {" \t\t x y", " \t", "x y"},
        {"   ", " \t", ""},          {"", " \t", ""},
        {"code", " \t", "code"},     {"\r\n x", " \t", "\r\n x"},
        {" \t x", " ", "\t x"},      {"\xc2\xa0x", " \t", "\xc2\xa0x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(without_leading_blanks(c.text, c.blanks), c.left);
    }
    EXPECT_EQ(without_leading_blanks(" \t0815"), "0815");
}

} // namespace
