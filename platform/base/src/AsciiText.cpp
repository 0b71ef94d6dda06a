/*
 * Folds and trims text byte by byte, without asking the locale. The comparisons fold as they go
 * and make no copies; the trimming functions return views into the caller's text, which must
 * outlive them.
 */
#include <platform/AsciiText.h>

std::string ascii_lowered(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        c = ascii_lower(c);
    return lowered;
}

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    return true;
}

bool ascii_starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
    // The size test comes first, so that a shorter text fails before substr cuts it.
    return text.size() >= prefix.size() &&
           ascii_equal_ignoring_case(text.substr(0, prefix.size()), prefix);
}

std::string_view trim_blanks(std::string_view text, std::string_view blanks)
{
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // For "  ab " first is 2 and the last non-blank is 3, so 2 characters remain.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string_view without_leading_blanks(std::string_view text, std::string_view blanks)
{
    const std::size_t first = text.find_first_not_of(blanks);
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}
