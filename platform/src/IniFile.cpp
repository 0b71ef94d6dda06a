#include <platform/IniFile.h>

#include <platform/AsciiText.h>
#include <platform/Files.h>

#include "RegHive.h"
#include "TextFile.h"
#include "WriterLock.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

// The blanks that the Windows rules trim from keys and values.
constexpr std::string_view IniBlanks = " \t\r\v\f";

std::string_view trimmed(std::string_view text)
{
    return trim_blanks(text, IniBlanks);
}

// What one line of the file is, for lookups; the line itself is kept unchanged for rewriting.
struct IniLine
{
    enum class Kind { Other, Section, Key };
    Kind kind = Kind::Other;
    std::string_view name;  // section or key name, trimmed
    std::string_view value; // key lines: the text after '=', trimmed
};

IniLine classify(std::string_view line)
{
    IniLine result;
    // A UTF-8 byte-order mark may open the file.
    if (line.substr(0, 3) == "\xEF\xBB\xBF")
        line.remove_prefix(3);
    const std::string_view text = trimmed(line);
    if (text.empty() || text.front() == ';' || text.front() == '#')
        return result;
    if (text.front() == '[') {
        const std::size_t close = text.find_last_of(']');
        if (close != std::string_view::npos && close > 0) {
            result.kind = IniLine::Kind::Section;
            result.name = trimmed(text.substr(1, close - 1));
        }
        return result;
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return result;
    result.kind = IniLine::Kind::Key;
    result.name = trimmed(text.substr(0, equals));
    result.value = trimmed(text.substr(equals + 1));
    return result;
}

// Where a key sits in the lines of a file.
struct Found
{
    long section = -1;    // line of the first matching section header
    long key = -1;        // line of the key within it
    long last_entry = -1; // last key line of the section (or its header), where a new key goes
};

Found find(const std::vector<std::string>& lines, std::string_view section, std::string_view key)
{
    Found found;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const IniLine line = classify(lines[i]);
        if (line.kind == IniLine::Kind::Section) {
            if (inside)
                break; // only the first section of the name counts
            inside = same_name(line.name, section);
            if (inside)
                found.section = found.last_entry = static_cast<long>(i);
        } else if (inside && line.kind == IniLine::Kind::Key) {
            found.last_entry = static_cast<long>(i);
            if (same_name(line.name, key)) {
                found.key = static_cast<long>(i);
                break;
            }
        }
    }
    return found;
}

std::string_view unquoted(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The first `limit` bytes, less a UTF-8 character that the cut would split.
std::string bounded(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return std::string(text);
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

bool has_line_break(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A key that the reader would take for something else: a comment, a section header, a key that
// ends at its own '=', or one that loses its first bytes as a byte-order mark.
bool reads_back_as_other(std::string_view key)
{
    return !key.empty() &&
           (key.front() == ';' || key.front() == '#' || key.front() == '[' ||
            key.find('=') != std::string_view::npos || key.substr(0, 3) == "\xEF\xBB\xBF");
}

// The file's text with the key set to the value: the key's line rewritten (keeping the key as
// the file spells it), a new line at the end of its section, or a new section at the end.
std::string with_value(const std::string& content, std::string_view section, std::string_view key,
                       std::string_view value)
{
    std::vector<std::string> lines = split_lines(content);
    const Found found = find(lines, section, key);
    if (found.key >= 0) {
        lines[found.key] = std::string(classify(lines[found.key]).name) + "=" + std::string(value);
    } else if (found.section >= 0) {
        lines.insert(lines.begin() + found.last_entry + 1,
                     std::string(key) + "=" + std::string(value));
    } else {
        if (!lines.empty() && !trimmed(lines.back()).empty())
            lines.emplace_back();
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        lines.push_back("[" + std::string(section) + "]");
#pragma GCC diagnostic pop
        lines.push_back(std::string(key) + "=" + std::string(value));
    }
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

} // namespace

std::string IniFile::GetPrivateProfileString(std::string_view section, std::string_view key,
                                             std::string_view default_value,
                                             std::size_t buffer_size, const std::string& file)
{
    if (buffer_size == 0)
        return {};
    const std::size_t limit = buffer_size - 1;
    std::string content;
    if (read_whole_file(file, content) == ReadStatus::Read) {
        const std::vector<std::string> lines = split_lines(content);
        const Found found = find(lines, trimmed(section), trimmed(key));
        if (found.key >= 0)
            return bounded(unquoted(classify(lines[found.key]).value), limit);
    }
    while (!default_value.empty() && (default_value.back() == ' ' || default_value.back() == '\t'))
        default_value.remove_suffix(1);
    return bounded(default_value, limit);
}

int IniFile::GetPrivateProfileInt(std::string_view section, std::string_view key, int default_value,
                                  const std::string& file)
{
    // The value is read into a small buffer as the Windows call did; a number never needs more.
    const std::string text = GetPrivateProfileString(section, key, "", 30, file);
    if (text.empty())
        return default_value;
    std::size_t pos = 0;
    bool negative = false;
    if (text[pos] == '-' || text[pos] == '+')
        negative = text[pos++] == '-';
    std::uint32_t number = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
        number = number * 10u + static_cast<std::uint32_t>(text[pos] - '0');
    if (negative)
        number = 0u - number;
    return static_cast<int>(number);
}

bool IniFile::WritePrivateProfileString(std::string_view section, std::string_view key,
                                        std::string_view value, const std::string& file)
{
    if (has_line_break(section) || has_line_break(key) || has_line_break(value))
        return false;
    section = trimmed(section);
    key = trimmed(key);
    if (reads_back_as_other(key))
        return false;
    // A value the file holds already leaves it as it is: replacing and syncing it would change
    // nothing but its time. Every writer replaces the file whole by a rename, so a read without
    // the lock sees one complete version, and a version that holds the value makes the write
    // done (as one that could be made: the file stays writable); taking the lock (whose file is
    // synced) is left to writes that change something.
    std::string content;
    if (path_writable(file) && read_whole_file(file, content) == ReadStatus::Read &&
        with_value(content, section, key, value) == content)
        return true;
    // Read, change and save under one lock: another process's write in between would be lost.
    WriterLock lock(file);
    if (!lock.acquire(std::chrono::seconds(10)))
        return false;
    content.clear();
    if (read_whole_file(file, content) == ReadStatus::Failed)
        return false; // never replace a file we could not read
    const std::string text = with_value(content, section, key, value);
    if (text == content)
        return true;
    return WriteStringToFile(text, file);
}
