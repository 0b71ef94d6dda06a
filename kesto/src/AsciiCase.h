#pragma once

// ASCII case folding for the names of tags, factories and colours. Only A to Z fold: the bytes
// of UTF-8 sequences lie above 0x7F and are compared as they are, whatever the C locale says.

namespace kesto_ascii {

inline char to_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the two texts are equal with ASCII case folded; neither may be null.
inline bool equal_ignoring_case(const char* a, const char* b)
{
    for (; *a && to_lower(*a) == to_lower(*b); ++a, ++b) {
    }
    return to_lower(*a) == to_lower(*b);
}

} // namespace kesto_ascii
