#pragma once

#include <map>
#include <string>
#include <string_view>

// One table of texts by string id, read from the text format of the program's string resources:
// one "<id><TAB><text>" line per string, ids from 0 to 65535, the escapes \t, \n and \\ in the
// text, empty lines and lines beginning with "#" ignored, LF or CR LF line ends. The program's
// own table and each language module are tables of this kind.
class cStringTable
{
public:
    // Replaces the table by the strings of `text`. A malformed line (no id, an id out of range or
    // given twice, an unknown escape) fails the whole text: false, the table left as it was, and
    // the line's number (from 1) in `error_line` when given.
    [[nodiscard]] bool parse(std::string_view text, int* error_line = nullptr);
    // parse() of a file's contents; false when the file cannot be read or does not parse.
    [[nodiscard]] bool load(const std::string& path, int* error_line = nullptr);

    // The text of `id`, or null when the table has none. Valid while the table is unchanged.
    const std::string* find(unsigned id) const;
    const std::map<unsigned, std::string>& entries() const { return texts; }

    // The program's own table, compiled into the library; read on first use.
    static const cStringTable& program();

private:
    std::map<unsigned, std::string> texts;
};
