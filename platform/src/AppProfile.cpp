/*
 * Stores an application's settings as registry values of the current user, with one key for each
 * section. The constructor builds the path prefix that the methods share, and each call opens its
 * own RegKey, so nothing stays open between calls. A read that fails falls back to the caller's
 * default or returns false; a write creates the section's key first and reports success as a bool.
 */
#include <platform/AppProfile.h>

#include <platform/RegKey.h>

AppProfile::AppProfile(std::string company, std::string application)
    : application_key("Software\\" + company + "\\" + application)
{
}

std::string AppProfile::section_key(std::string_view section) const
{
    return application_key + "\\" + std::string(section);
}

int AppProfile::GetProfileInt(std::string_view section, std::string_view entry,
                              int default_value) const
{
    RegKey key;
    std::uint32_t number = 0;
    if (key.Open(HKEY_CURRENT_USER, section_key(section)) != ERROR_SUCCESS ||
        key.QueryDword(entry, number) != ERROR_SUCCESS)
        return default_value;
    // Undoes the cast in WriteProfileInt: -1 is stored as 0xffffffff and comes back as -1.
    return static_cast<int>(number);
}

std::string AppProfile::GetProfileString(std::string_view section, std::string_view entry,
                                         std::string_view default_value) const
{
    RegKey key;
    std::string text;
    if (key.Open(HKEY_CURRENT_USER, section_key(section)) != ERROR_SUCCESS ||
        key.QueryString(entry, text) != ERROR_SUCCESS)
        return std::string(default_value);
    return text;
}

bool AppProfile::GetProfileBinary(std::string_view section, std::string_view entry,
                                  std::vector<unsigned char>& data) const
{
    RegKey key;
    RegValue value;
    // QueryValue takes a value of whatever type, so the type is checked here; `data` keeps its old
    // contents on failure.
    if (key.Open(HKEY_CURRENT_USER, section_key(section)) != ERROR_SUCCESS ||
        key.QueryValue(entry, value) != ERROR_SUCCESS || value.type != RegType::Binary)
        return false;
    data = std::move(value.bytes);
    return true;
}

bool AppProfile::WriteProfileInt(std::string_view section, std::string_view entry, int value)
{
    RegKey key;
    // Create instead of Open, so the first write to a section makes its key.
    return key.Create(HKEY_CURRENT_USER, section_key(section)) == ERROR_SUCCESS &&
           key.SetDword(entry, static_cast<std::uint32_t>(value)) == ERROR_SUCCESS;
}

bool AppProfile::WriteProfileString(std::string_view section, std::string_view entry,
                                    std::string_view value)
{
    RegKey key;
    return key.Create(HKEY_CURRENT_USER, section_key(section)) == ERROR_SUCCESS &&
           key.SetString(entry, value) == ERROR_SUCCESS;
}

bool AppProfile::WriteProfileBinary(std::string_view section, std::string_view entry,
                                    const std::vector<unsigned char>& data)
{
    RegKey key;
    return key.Create(HKEY_CURRENT_USER, section_key(section)) == ERROR_SUCCESS &&
           key.SetValue(entry, RegValue::Binary(data)) == ERROR_SUCCESS;
}

bool AppProfile::DeleteProfileSection(std::string_view section)
{
    RegKey key;
    // The parent key is opened, because a section is deleted by its name from there.
    const long opened = key.Open(HKEY_CURRENT_USER, application_key, RegAccess::All);
    // Without the application key there is no section either, which counts as deleted.
    if (opened == ERROR_FILE_NOT_FOUND)
        return true;
    if (opened != ERROR_SUCCESS)
        return false;
    const long code = key.DeleteKey(section);
    return code == ERROR_SUCCESS || code == ERROR_FILE_NOT_FOUND;
}
