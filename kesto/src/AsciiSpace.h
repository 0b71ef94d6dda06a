#pragma once

// White space of the tagged format, decided on the byte alone: the bytes of UTF-8 sequences lie
// above 0x7F and are never white space, whatever the C locale says.

namespace kesto_ascii {

// The bytes the reader skips where a token may begin: a space, a tab, or one of line feed,
// vertical tab, form feed and carriage return.
constexpr bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The same without the line ends: the white space that a written line carries as it stands (a
// line end in a value is written as a character reference).
constexpr bool is_space_in_line(char c)
{
    return is_space(c) && c != '\n' && c != '\r';
}

} // namespace kesto_ascii
