#pragma once

#include <string>
#include <string_view>

// Text helpers with the rules of the names the program compares: case folds ASCII letters only
// (a UTF-8 byte above 0x7f is never folded), and white space is decided on the byte alone, so that
// no byte of a UTF-8 sequence counts as a blank whatever the locale says.

// `c` with an ASCII capital made small.
constexpr char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// Whether `c` is a blank within a line: a space or a tab.
constexpr bool is_ascii_blank(char c)
{
    return c == ' ' || c == '\t';
}
// Whether `c` is white space as the C locale has it: a space, a tab, or one of line feed,
// vertical tab, form feed and carriage return.
constexpr bool is_ascii_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
// The value of hexadecimal digit `c` (0-9, a-f, A-F); -1 for any other character.
constexpr int ascii_hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
// The text with every ASCII capital made small.
std::string ascii_lowered(std::string_view text);
// True when the texts are equal but for the case of ASCII letters.
bool ascii_equal_ignoring_case(std::string_view a, std::string_view b);
// True when `text` starts with `prefix` but for the case of ASCII letters.
bool ascii_starts_with_ignoring_case(std::string_view text, std::string_view prefix);
// The text without the blanks (by default spaces and tabs) at either end.
std::string_view trim_blanks(std::string_view text, std::string_view blanks = " \t");
// The text without the blanks (by default spaces and tabs) at its start.
std::string_view without_leading_blanks(std::string_view text, std::string_view blanks = " \t");
