#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Windows profile (ini) files read and written with the semantics of the private-profile calls:
// "[section]" headers and "key=value" lines; sections and keys compare ignoring ASCII case (and
// surrounding blanks); a value is trimmed of blanks and loses one pair of enclosing quotes (" or
// '); lines starting with ';' or '#' are comments. Every call reads the file afresh. Writes change
// one line (or add one, or a section) and keep every other line as it was; the file is replaced
// atomically under a lock file, so concurrent writers in other processes lose nothing. Files are
// written with LF line ends; CR LF files are read as well.
class IniFile
{
public:
    // The value of `key` in `section`, or `default_value` (less its trailing blanks) when the
    // file, the section or the key is missing. At most buffer_size - 1 bytes are returned, cut
    // back to a whole UTF-8 character.
    static std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                               std::string_view default_value,
                                               std::size_t buffer_size, const std::string& file);
    // The leading decimal number of the value (a sign is honoured, 32-bit arithmetic wraps);
    // text that does not start with a number reads as 0; `default_value` when the file, section
    // or key is missing or the value is empty.
    static int GetPrivateProfileInt(std::string_view section, std::string_view key,
                                    int default_value, const std::string& file);
    // Sets `key` to `value`, creating the file, the section and the key as needed; the folder
    // must exist. False when the file cannot be read or replaced, when a text holds a line
    // break (it would inject lines), or when the key would read back as something else: one
    // that begins with ';', '#', '[' or a byte-order mark (after its blanks), or holds '='.
    [[nodiscard]] static bool WritePrivateProfileString(std::string_view section,
                                                        std::string_view key,
                                                        std::string_view value,
                                                        const std::string& file);
};
