// Feeds arbitrary bytes to the parameter list parser as the toolbar list reads a component's
// parameter text: Parse again and again, moving on by each count. Counts must be positive and
// stay within the text, and the pairs must be texts of the input.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <sitewalker/core/XParamParser.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The parser reads zero-terminated text: a copy of just the bytes, so that a read past
    // them is seen.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t length = std::strlen(text.c_str());
    std::size_t at = 0;
    for (;;) {
        std::optional<std::string> name;
        std::optional<std::string> value;
        const std::int32_t count = XParamParser::Parse(text.c_str() + at, name, value);
        if (count < 0) {
            check(!name && !value, "no pair leaves no texts");
            break;
        }
        check(name && value, "a pair has both texts");
        check(count > 0, "a pair consumes text");
        check(static_cast<std::size_t>(count) <= length - at, "the count stays within the text");
        const std::string_view item(text.c_str() + at, static_cast<std::size_t>(count));
        check(item.find(*name) != std::string_view::npos, "the name is of the item");
        check(item.find(*value) != std::string_view::npos, "the value is of the item");
        at += static_cast<std::size_t>(count);
    }
    return 0;
}
