#pragma once

#include <string>
#include <string_view>
#include <vector>

// The program's profile in the user's registry hive, as the class library kept it: each section is
// the key "Software\<company>\<application>\<section>" of HKEY_CURRENT_USER, each entry one of its
// values. Numbers are stored as 32-bit numbers, texts as strings. A missing entry, or one of
// another type, reads as the default. The recent-file list is the section "Recent File List" with
// entries "File1", "File2", ...
class AppProfile
{
public:
    AppProfile(std::string company, std::string application);

    int GetProfileInt(std::string_view section, std::string_view entry, int default_value) const;
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view default_value = {}) const;
    // False, and `data` untouched, when the entry is missing or not binary.
    bool GetProfileBinary(std::string_view section, std::string_view entry,
                          std::vector<unsigned char>& data) const;

    // The section's key is created when missing; false when the hive refuses the write.
    bool WriteProfileInt(std::string_view section, std::string_view entry, int value);
    bool WriteProfileString(std::string_view section, std::string_view entry,
                            std::string_view value);
    bool WriteProfileBinary(std::string_view section, std::string_view entry,
                            const std::vector<unsigned char>& data);
    // Removes the section with all its entries, so that a list can be written anew; true when
    // it is gone afterwards.
    bool DeleteProfileSection(std::string_view section);

private:
    std::string section_key(std::string_view section) const;

    std::string application_key; // "Software\<company>\<application>"
};
