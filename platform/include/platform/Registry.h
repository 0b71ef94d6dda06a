#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The predefined keys. The classes root is a view, not a hive of its own: the machine's
// "SOFTWARE\Classes" overlaid by the user's "Software\Classes" (see RegKey for reads and writes).
enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine };
inline constexpr RegRoot HKEY_CLASSES_ROOT = RegRoot::ClassesRoot;
inline constexpr RegRoot HKEY_CURRENT_USER = RegRoot::CurrentUser;
inline constexpr RegRoot HKEY_LOCAL_MACHINE = RegRoot::LocalMachine;

// What a key is opened for; a write through a key opened for reading is refused.
enum class RegAccess { Read = 1, Write = 2, All = 3 };

// The value types the program uses, numbered as the Windows types.
enum class RegType : std::uint32_t { None = 0, String = 1, Binary = 3, Dword = 4, MultiString = 7 };

// One typed value; only the member of its type is meaningful.
struct RegValue
{
    RegType type = RegType::None;
    std::string text;                 // String
    std::uint32_t number = 0;         // Dword
    std::vector<unsigned char> bytes; // Binary
    std::vector<std::string> list;    // MultiString

    static RegValue String(std::string text);
    static RegValue Dword(std::uint32_t number);
    static RegValue Binary(std::vector<unsigned char> bytes);
    static RegValue MultiString(std::vector<std::string> list);

    // Bytes the value needs in a caller's buffer, terminators included, as the Windows calls
    // counted them: text + 1; each list entry + 1, plus 1; 4 for a number.
    std::size_t data_size() const;

    bool operator==(const RegValue& other) const;
};

// Where the hives live and whether they take writes. Process-wide; used on the UI thread.
//
// HKEY_CURRENT_USER is "user.reg" in the per-user settings folder; HKEY_LOCAL_MACHINE is
// "machine.reg" in $LINDRAL_REGISTRY_DIR, or else in the installation root's machine state folder
// (Folders::machine_state_folder: "registry" below the root, or /var/lib/lindral and the like for
// an installed prefix). The
// files are looked up again on every call, so tests that move the folders get fresh hives.
class Registry
{
public:
    // The file that holds the hive of `root` now (the machine hive for the classes root).
    static std::string hive_file(RegRoot root);
    // Makes a hive refuse writes whatever its file allows, as for a normal user on the machine
    // hive. For tests; the classes root follows the two hives and cannot be forced itself.
    static void set_read_only(RegRoot root, bool read_only);
    // True when writes to the hive are refused: forced, or its file or folder is not writable.
    static bool is_read_only(RegRoot root);
};
