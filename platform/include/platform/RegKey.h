#pragma once

#include <platform/ErrorCodes.h>
#include <platform/Registry.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// An open registry key, in place of a Windows key handle. It names the key (root and path) and
// owns nothing: every call looks the key up in the hive as it is on disk now, so changes made by
// another process are seen, and a key deleted meanwhile answers ERROR_KEY_DELETED.
//
// Key and value names compare ignoring ASCII case and keep the case they were created with; a
// path is names joined by backslashes (empty parts are skipped); the default value has the empty
// name. Subkeys and values enumerate in the order they were created. Every call returns one of
// the ERROR_ codes; ERROR_SUCCESS is 0.
//
// The classes root: a read takes the user's key or value ("Software\Classes" of the current user)
// where there is one, else the machine's ("SOFTWARE\Classes"); enumeration lists the user's
// entries, then the machine's that the user has not. Values are written, and keys deleted, in the
// user's key when it exists there, else in the machine's. New keys are created in the machine
// hive, so a user who may not write the machine hive is refused as on Windows.
class RegKey
{
public:
    // Buffer size that means "any size fits".
    static constexpr std::size_t no_limit = static_cast<std::size_t>(-1);

    RegKey() = default;

    // Opens an existing key. ERROR_FILE_NOT_FOUND when it does not exist; ERROR_ACCESS_DENIED
    // when write access is asked of a hive that refuses writes. On failure the key is closed.
    [[nodiscard]] long Open(RegRoot root, std::string_view sub_key,
                            RegAccess access = RegAccess::Read);
    [[nodiscard]] long Open(const RegKey& parent, std::string_view sub_key,
                            RegAccess access = RegAccess::Read);
    // Opens the key, creating it and any missing parents first. ERROR_ACCESS_DENIED when it must
    // be created, or write access is asked, in a hive that refuses writes. ERROR_INVALID_PARAMETER
    // when a key to create has a name of more than 255 characters (or a control character), or
    // would lie more than 512 levels below its hive's root, as on Windows.
    [[nodiscard]] long Create(RegRoot root, std::string_view sub_key,
                              RegAccess access = RegAccess::All);
    [[nodiscard]] long Create(const RegKey& parent, std::string_view sub_key,
                              RegAccess access = RegAccess::All);
    void Close();
    bool is_open() const { return open; }
    // The key's path below its root, with the names as the caller spelled them.
    std::string path() const;

    // Reads a value. `buffer_size` is the caller's buffer in bytes: a value whose data_size()
    // exceeds it gives ERROR_MORE_DATA and leaves `value` untouched.
    [[nodiscard]] long QueryValue(std::string_view name, RegValue& value,
                                  std::size_t buffer_size = no_limit) const;
    // Typed reads; ERROR_UNSUPPORTED_TYPE when the value has another type.
    [[nodiscard]] long QueryString(std::string_view name, std::string& text,
                                   std::size_t buffer_size = no_limit) const;
    [[nodiscard]] long QueryDword(std::string_view name, std::uint32_t& number) const;

    // Creates or replaces a value; a replaced value keeps its place and the case of its name.
    [[nodiscard]] long SetValue(std::string_view name, const RegValue& value);
    [[nodiscard]] long SetString(std::string_view name, std::string_view text);
    [[nodiscard]] long SetDword(std::string_view name, std::uint32_t number);
    // Creates the subkey when missing and sets its default value to `text`.
    [[nodiscard]] long SetKeyValue(std::string_view sub_key, std::string_view text);

    // The name of subkey `index` (from 0); ERROR_NO_MORE_ITEMS past the last. `name_buffer`
    // counts characters with the terminator: a longer name gives ERROR_MORE_DATA.
    [[nodiscard]] long EnumKey(std::uint32_t index, std::string& name,
                               std::size_t name_buffer = no_limit) const;
    // Value `index` (from 0) with its name; ERROR_MORE_DATA when the name or the data does not fit.
    [[nodiscard]] long EnumValue(std::uint32_t index, std::string& name, RegValue& value,
                                 std::size_t name_buffer = no_limit,
                                 std::size_t data_buffer = no_limit) const;

    [[nodiscard]] long DeleteValue(std::string_view name);
    // Deletes the subkey with everything below it.
    [[nodiscard]] long DeleteKey(std::string_view sub_key);

private:
    long open_path(RegRoot root, std::vector<std::string> path, RegAccess access, bool create);
    // open_path for `sub_key` below the open key `parent` (which may be this key).
    long open_below(const RegKey& parent, std::string_view sub_key, RegAccess access, bool create);

    RegRoot root = RegRoot::CurrentUser;
    std::vector<std::string> names; // path below root, as spelled by the caller
    RegAccess access = RegAccess::Read;
    bool open = false;
};
