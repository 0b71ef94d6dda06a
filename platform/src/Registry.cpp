/*
 * Decides which file holds each root's hive, keeps one RegHive per file for the whole process, and
 * builds, measures and compares values. hive_of() asks hive_file() on every call, so a moved
 * folder leads to another hive at once, while the read-only switches are held by root and copied
 * onto the hive each time it is handed out.
 */
#include <platform/Registry.h>

#include <platform/Folders.h>

#include "RegistryState.h"

#include <cassert>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

struct RegistryState
{
    // Hives by file; a hive is kept when its file moves away (tests move the folders), so that a
    // reference handed out stays valid.
    std::map<std::string, std::unique_ptr<RegHive>> hives;
    // Kept by root and not in the hive, so the setting also holds after the root's file moves.
    bool user_read_only = false;
    bool machine_read_only = false;
};

RegistryState& state()
{
    static RegistryState instance;
    return instance;
}

} // namespace

// Only the member that `type` names is filled; data_size() and the comparison look at no other.
RegValue RegValue::String(std::string text)
{
    RegValue v;
    v.type = RegType::String;
    v.text = std::move(text);
    return v;
}

RegValue RegValue::Dword(std::uint32_t number)
{
    RegValue v;
    v.type = RegType::Dword;
    v.number = number;
    return v;
}

RegValue RegValue::Binary(std::vector<unsigned char> bytes)
{
    RegValue v;
    v.type = RegType::Binary;
    v.bytes = std::move(bytes);
    return v;
}

RegValue RegValue::MultiString(std::vector<std::string> list)
{
    RegValue v;
    v.type = RegType::MultiString;
    v.list = std::move(list);
    return v;
}

std::size_t RegValue::data_size() const
{
    switch (type) {
    case RegType::String:
        return text.size() + 1;
    case RegType::Dword:
        return 4;
    case RegType::Binary:
        return bytes.size();
    case RegType::MultiString: {
        // Each entry counts with its NUL, and one more NUL ends the list: {"ab", "c"} takes 1 + 3
        // + 2 = 6, an empty list 1.
        std::size_t size = 1;
        for (const auto& entry : list)
            size += entry.size() + 1;
        return size;
    }
    case RegType::None:
        break;
    }
    return 0;
}

bool RegValue::operator==(const RegValue& other) const
{
    if (type != other.type)
        return false;
    switch (type) {
    case RegType::String:
        return text == other.text;
    case RegType::Dword:
        return number == other.number;
    case RegType::Binary:
        return bytes == other.bytes;
    case RegType::MultiString:
        return list == other.list;
    case RegType::None:
        break;
    }
    return true;
}

std::string Registry::hive_file(RegRoot root)
{
    if (root == RegRoot::CurrentUser) {
        const std::string folder = Folders::user_settings_folder();
        return folder.empty() ? std::string() : folder + "/user.reg";
    }
    // Read anew at each call; an empty variable counts as unset. It moves the machine hive only.
    const char* moved = std::getenv("LINDRAL_REGISTRY_DIR");
    if (moved && *moved)
        return std::string(moved) + "/machine.reg";
    const std::string folder = Folders::machine_state_folder(Folders::install_root());
    return folder.empty() ? std::string() : folder + "/machine.reg";
}

void Registry::set_read_only(RegRoot root, bool read_only)
{
    assert(root != RegRoot::ClassesRoot && "the classes root follows the user and machine hives");
    if (root == RegRoot::CurrentUser)
        state().user_read_only = read_only;
    else
        state().machine_read_only = read_only;
}

bool Registry::is_read_only(RegRoot root)
{
    // The classes root answers for the machine hive, where its new keys go; passing it on would
    // trip the assertion in hive_of().
    return !hive_of(root == RegRoot::CurrentUser ? root : RegRoot::LocalMachine).writable();
}

RegHive& hive_of(RegRoot root)
{
    assert(root != RegRoot::ClassesRoot && "the classes root is a view over two hives");
    const std::string file = Registry::hive_file(root);
    auto& slot = state().hives[file];
    if (!slot)
        slot = std::make_unique<RegHive>(file);
    // Copied at every call, so set_read_only() reaches a hive that already exists the next time it
    // is asked for here.
    slot->forced_read_only =
        root == RegRoot::CurrentUser ? state().user_read_only : state().machine_read_only;
    return *slot;
}
