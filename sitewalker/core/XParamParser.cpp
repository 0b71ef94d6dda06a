#include "XParamParser.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

bool is_separator(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

// Reads one field "<prefix>text'" from `start`, separators before it skipped. The length of the
// field from `start` through its closing "'", or -1 when it is not there.
std::int64_t read_field(std::string_view text, std::size_t start, std::string_view prefix,
                        std::string& out)
{
    std::size_t at = start;
    while (at < text.size() && is_separator(text[at]))
        ++at;
    if (text.substr(at, prefix.size()) != prefix)
        return -1;
    at += prefix.size();
    const std::size_t quote = text.find('\'', at);
    if (quote == std::string_view::npos)
        return -1;
    out.assign(text.substr(at, quote - at));
    return static_cast<std::int64_t>(quote + 1 - start);
}

} // namespace

std::int32_t XParamParser::Parse(const char* text, std::optional<std::string>& name,
                                 std::optional<std::string>& value)
{
    if (!text)
        return -1;
    const std::string_view all(text, std::strlen(text));
    std::string name_text;
    std::string value_text;
    const std::int64_t name_length = read_field(all, 0, "<param name='", name_text);
    const std::int64_t value_length =
        name_length < 0
            ? -1
            : read_field(all, static_cast<std::size_t>(name_length), "value='", value_text);
    if (value_length < 0) {
        name.reset();
        value.reset();
        return -1;
    }
    name = std::move(name_text);
    value = std::move(value_text);
    // The character behind the value's "'" (normally ">") is consumed unseen, if there is one.
    const std::int64_t consumed = name_length + value_length + 1;
    return static_cast<std::int32_t>(std::min<std::int64_t>(consumed, all.size()));
}
