/*
 * Reads string tables line by line into a fresh map that replaces the old one only after the last
 * line has passed. load() feeds a whole file to parse(), while program() parses the built-in bytes
 * once and keeps that table for the rest of the run.
 */
#include "cStringTable.h"

#include <cassert>
#include <fstream>
#include <sstream>

// The bytes of lindral/res/strings/lindral.txt, written into a source file by the build.
extern const unsigned char lindral_program_strings[];
extern const std::size_t lindral_program_strings_size;

namespace {

constexpr unsigned max_string_id = 65535;

// Decodes the text of one line; false on an escape the format does not know.
bool unescape(std::string_view in, std::string& out)
{
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        // A backslash at the very end has no character to go with it, so the text is rejected.
        if (++i == in.size())
            return false;
        switch (in[i]) {
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            return false;
        }
    }
    return true;
}

} // namespace

bool cStringTable::parse(std::string_view text, int* error_line)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3); // a byte-order mark that an editor may have added
    std::map<unsigned, std::string> read;
    int line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its line feed; then all that remains is consumed and the loop
        // ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;

        unsigned id = 0;
        std::size_t i = 0;
        // Stops once the id passes the limit: 999999 ends the loop at 99999, so a long run of
        // digits cannot overflow.
        while (i < line.size() && line[i] >= '0' && line[i] <= '9' && id <= max_string_id)
            id = id * 10 + unsigned(line[i++] - '0');
        std::string value;
        // The tab must follow the digits directly, but the text after it may be empty: "12" and a
        // tab give id 12 the text "".
        if (i == 0 || i == line.size() || line[i] != '\t' || id > max_string_id ||
            !unescape(line.substr(i + 1), value) || read.count(id) != 0) {
            if (error_line)
                *error_line = line_number;
            return false;
        }
        read.emplace(id, std::move(value));
    }
    texts = std::move(read);
    return true;
}

// Only parse() writes error_line; when the file cannot be read it keeps what the caller put there.
bool cStringTable::load(const std::string& path, int* error_line)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad())
        return false;
    return parse(contents.str(), error_line);
}

const std::string* cStringTable::find(unsigned id) const
{
    auto found = texts.find(id);
    return found == texts.end() ? nullptr : &found->second;
}

const cStringTable& cStringTable::program()
{
    // Initialised on the first call; other threads calling meanwhile wait until the table is
    // complete.
    static const cStringTable table = [] {
        cStringTable t;
        [[maybe_unused]] bool parsed = t.parse(std::string_view(
            reinterpret_cast<const char*>(lindral_program_strings), lindral_program_strings_size));
        assert(parsed && "lindral/res/strings/lindral.txt is malformed");
        return t;
    }();
    return table;
}
