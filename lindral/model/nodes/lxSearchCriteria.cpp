#include <model/nodes/lxSearchCriteria.h>

#include <string>
#include <string_view>

namespace {

std::string ascii_upper(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return folded;
}

bool bounded(std::string_view text, std::size_t pos, std::size_t length)
{
    const bool left = pos == 0 || text[pos - 1] == ' ';
    const bool right = pos + length == text.size() || text[pos + length] == ' ';
    return left && right;
}

} // namespace

bool SearchCriteria::matches(const char* candidate) const
{
    const char* pattern_text = text.get();
    std::string pattern = pattern_text ? pattern_text : "";
    std::string value = candidate ? candidate : "";
    if (!match_case) {
        pattern = ascii_upper(pattern);
        value = ascii_upper(value);
    }
    std::size_t pos = value.find(pattern);
    if (pos == std::string::npos)
        return false;
    if (!whole_word)
        return true;
    // Every occurrence counts, not only the first: "AB" stands alone in "ABX AB".
    while (pos != std::string::npos) {
        if (bounded(value, pos, pattern.size()))
            return true;
        pos = value.find(pattern, pos + 1);
    }
    return false;
}
