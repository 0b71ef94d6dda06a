// Feeds arbitrary bytes to the string table reader as a language module. The table first holds
// the program's own strings: a text that does not parse must leave them all as they were, with
// the line number of the fault inside the text. A text that parses must give ids up to 65535, and
// writing its strings out again in the same format (escaped, LF line ends) must read back to the
// very same table.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <model/text/cStringTable.h>

#include "FuzzKit.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using fuzz::check;

// One string as the format writes it: the escapes for tab, line break and backslash.
std::string escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

int lines_in(std::string_view text)
{
    int lines = 0;
    for (std::size_t at = 0; at < text.size(); ++lines) {
        const std::size_t end = text.find('\n', at);
        at = end == std::string_view::npos ? text.size() : end + 1;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    cStringTable table = cStringTable::program();
    const auto before = table.entries();
    check(!before.empty(), "the program's own table is empty");

    int error_line = 0;
    if (!table.parse(text, &error_line)) {
        check(table.entries() == before, "a failed read changed the table");
        check(error_line >= 1 && error_line <= lines_in(text), "the fault's line is not in the text");
        return 0;
    }
    std::string written;
    for (const auto& [id, value] : table.entries()) {
        check(id <= 65535, "an id beyond 65535");
        // A string the format cannot write (a CR at its end would be taken for the line end's).
        if (!value.empty() && value.back() == '\r')
            return 0;
        written += std::to_string(id) + '\t' + escaped(value) + '\n';
    }
    cStringTable again;
    check(again.parse(written), "the table written out does not read");
    check(again.entries() == table.entries(), "the table written out reads as another");
    return 0;
}
