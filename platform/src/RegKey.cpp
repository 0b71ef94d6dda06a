/*
 * Opens, reads, lists and changes registry keys kept in hive files. An open key holds a root, a
 * list of names and an access mask, but no pointer into a tree, so each query or change resolves
 * the names again through locations() and sees what the files hold at that moment. Reads go over
 * the places in order and the first match wins; changes go to the first place that holds the key
 * and run inside RegHive::modify. A successful Open or Create must come first: without it queries
 * and changes answer ERROR_INVALID_HANDLE.
 */
#include <platform/RegKey.h>

#include "RegistryState.h"

#include <unordered_set>

namespace {

// Where a key of a root lives: one place for a hive, two for the classes root (the user's first,
// since the user's entries win).
struct Location
{
    RegHive* hive = nullptr;
    std::vector<std::string> path;
};

// The prefix comes first: {"Software", "Classes"} with the names {"a", "b"} gives Software,
// Classes, a, b.
std::vector<std::string> with_prefix(std::initializer_list<const char*> prefix,
                                     const std::vector<std::string>& names)
{
    std::vector<std::string> path(prefix.begin(), prefix.end());
    path.insert(path.end(), names.begin(), names.end());
    return path;
}

// The order carries meaning: existing() and merged_entry() let an earlier place win, and
// open_path() creates new keys in the last one. The classes root must be split up here, since
// hive_of() asserts that it never gets that root.
std::vector<Location> locations(RegRoot root, const std::vector<std::string>& names)
{
    if (root == RegRoot::ClassesRoot)
        return {{&hive_of(RegRoot::CurrentUser), with_prefix({"Software", "Classes"}, names)},
                {&hive_of(RegRoot::LocalMachine), with_prefix({"SOFTWARE", "Classes"}, names)}};
    return {{&hive_of(root), names}};
}

// The first place where the key exists: reads start there and writes go there. -1 when none.
int existing(const std::vector<Location>& places)
{
    // The pointer is tested and dropped at once, because it dies at the next call on that hive;
    // callers keep the position and look the node up again.
    for (std::size_t i = 0; i < places.size(); ++i)
        if (places[i].hive->find(places[i].path))
            return static_cast<int>(i);
    return -1;
}

// Empty pieces are dropped, so "\a\\b\" gives a, b, and an empty text gives no names, which stands
// for the starting key itself.
std::vector<std::string> split_path(std::string_view sub_key)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    // `start` may equal the size, for an empty text or after a trailing backslash. That round
    // finds an empty piece, adds nothing and moves `start` past the end.
    while (start <= sub_key.size()) {
        std::size_t end = sub_key.find('\\', start);
        if (end == std::string_view::npos)
            end = sub_key.size();
        if (end > start)
            names.emplace_back(sub_key.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// A key name goes into a one-line header of the hive file.
bool storable_key_name(const std::string& name)
{
    // The cast keeps UTF-8 bytes above 127 from turning negative where char is signed; without it
    // they would count as control characters and be refused.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

// Every bit of `want` must be present in `have`; sharing just some of them is not enough.
bool allows(RegAccess have, RegAccess want)
{
    return (static_cast<int>(have) & static_cast<int>(want)) == static_cast<int>(want);
}

// Entry `index` of a key over every hive of its view, in view order; an entry whose name an
// earlier hive already gave is shadowed. Null past the last; `key_found` is false when no hive
// holds the key.
template <class Entry, class EntriesOf, class NameOf>
const Entry* merged_entry(const std::vector<Location>& places, std::uint32_t index, bool& key_found,
                          EntriesOf entries_of, NameOf name_of)
{
    key_found = false;
    // Counts the visible entries still to skip before the wanted one.
    std::size_t left = index;
    std::unordered_set<std::string_view, RegNode::NameHash, RegNode::NameEqual> earlier;
    for (std::size_t p = 0; p < places.size(); ++p) {
        const RegNode* node = places[p].hive->find(places[p].path);
        if (!node)
            continue;
        key_found = true;
        const std::vector<Entry>& entries = entries_of(*node);
        // With no earlier names nothing can be shadowed, so the whole list is skipped by
        // arithmetic: index 4 over 3 entries leaves 1 for the next hive.
        if (earlier.empty()) {
            if (left < entries.size())
                return &entries[left];
            left -= entries.size();
        } else {
            // A shadowed entry must not use up a count, so `left--` stands behind the name test.
            // With a, b in the first hive and B, c in the second, index 2 arrives here as 0,
            // passes over B and gives c.
            for (const Entry& entry : entries)
                if (!earlier.contains(name_of(entry)) && left-- == 0)
                    return &entry;
        }
        // The last place shadows nothing, so its names are not gathered, and a view over one hive
        // builds no set. The set holds views into the nodes' own strings, good only until the next
        // call on the hive they came from.
        if (p + 1 < places.size())
            for (const Entry& entry : entries)
                earlier.insert(name_of(entry));
    }
    return nullptr;
}

// Changes the node of the open key at `names` below `root`, in the hive where it stands:
// `change(node, changed)` answers the result. ERROR_KEY_DELETED when the key is gone.
template <class Change>
long modify_node(RegRoot root, const std::vector<std::string>& names, const Change& change)
{
    // The place is chosen before the lock is taken. Another process may delete the key in between,
    // so the node is looked up once more in the tree that modify() read afresh, and the same code
    // answers both cases.
    const std::vector<Location> places = locations(root, names);
    const int target = existing(places);
    if (target < 0)
        return ERROR_KEY_DELETED;
    const Location& place = places[target];
    return place.hive->modify([&](RegNode& tree, bool& changed) -> long {
        RegNode* node = find_node(tree, place.path);
        if (!node)
            return ERROR_KEY_DELETED;
        return change(*node, changed);
    });
}

} // namespace

long RegKey::Open(RegRoot root_key, std::string_view sub_key, RegAccess wanted)
{
    return open_path(root_key, split_path(sub_key), wanted, false);
}

long RegKey::Open(const RegKey& parent, std::string_view sub_key, RegAccess wanted)
{
    return open_below(parent, sub_key, wanted, false);
}

long RegKey::Create(RegRoot root_key, std::string_view sub_key, RegAccess wanted)
{
    return open_path(root_key, split_path(sub_key), wanted, true);
}

long RegKey::Create(const RegKey& parent, std::string_view sub_key, RegAccess wanted)
{
    return open_below(parent, sub_key, wanted, true);
}

// Joins the parent's names with those of `sub_key` and opens the result from the root. The
// parent's access mask plays no part; `wanted` alone counts.
long RegKey::open_below(const RegKey& parent, std::string_view sub_key, RegAccess wanted,
                        bool create)
{
    if (!parent.open) {
        // Closing here gives the same result as the other failures: whatever this key held before,
        // it ends up closed.
        Close();
        return ERROR_INVALID_HANDLE;
    }
    std::vector<std::string> path = parent.names; // copied first: `parent` may be this key
    for (auto& name : split_path(sub_key))
        path.push_back(std::move(name));
    return open_path(parent.root, std::move(path), wanted, create);
}

// Does the work of all Open and Create forms. The key is closed first and its fields are set only
// at the end, so a failure on the way leaves it closed.
long RegKey::open_path(RegRoot root_key, std::vector<std::string> path, RegAccess wanted,
                       bool create)
{
    Close();
    const std::vector<Location> places = locations(root_key, path);
    const int found = existing(places);
    if (found < 0) {
        if (!create)
            return ERROR_FILE_NOT_FOUND;
        // New keys of the classes root go to the machine hive, the last place.
        const Location& target = places.back();
        // The limit applies to the path inside the hive, prefix included: below the classes root
        // 510 names plus the 2 of the prefix make 512 and pass, 511 do not.
        if (target.path.size() > max_key_depth)
            return ERROR_INVALID_PARAMETER;
        // Checked before modify(), so a bad name further down cannot leave the keys above it
        // created. Names of a key that already exists are not checked.
        for (const auto& name : path)
            if (!storable_key_name(name) || !valid_key_name(name))
                return ERROR_INVALID_PARAMETER;
        const long code = target.hive->modify([&](RegNode& tree, bool& changed) {
            RegNode* node = &tree;
            for (const auto& name : target.path) {
                // The test must come before subkey(), which appends a missing key. If another
                // process has made the whole path meanwhile, `changed` stays false and nothing is
                // saved.
                changed = changed || !node->find_subkey(name);
                node = &node->subkey(name);
            }
            return ERROR_SUCCESS;
        });
        if (code != ERROR_SUCCESS)
            return code;
    } else if (allows(wanted, RegAccess::Write) && !places[found].hive->writable()) {
        // Refused already at opening, so that the caller does not first learn of it from a later
        // change. For a new key modify() gives this answer.
        return ERROR_ACCESS_DENIED;
    }
    root = root_key;
    // The names are kept without the classes prefix, so later calls go over both hives again, even
    // when the key was found in just one.
    names = std::move(path);
    access = wanted;
    open = true;
    return ERROR_SUCCESS;
}

void RegKey::Close()
{
    // The root and the access mask keep their old values; `open` is what bars their use.
    open = false;
    names.clear();
}

// Names are joined without the root. Since split_path() gives no empty names, an empty text means
// the first name. The result is empty for a root itself and for a closed key.
std::string RegKey::path() const
{
    std::string text;
    for (const auto& name : names) {
        if (!text.empty())
            text += '\\';
        text += name;
    }
    return text;
}

// The first hive that has the value decides, even when its data does not fit: ERROR_MORE_DATA
// comes back and the next hive is not tried. `value` changes only on success.
long RegKey::QueryValue(std::string_view name, RegValue& value, std::size_t buffer_size) const
{
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!allows(access, RegAccess::Read))
        return ERROR_ACCESS_DENIED;
    bool key_found = false;
    for (const Location& place : locations(root, names)) {
        const RegNode* node = place.hive->find(place.path);
        if (!node)
            continue;
        // Tells a missing value in a live key (ERROR_FILE_NOT_FOUND) from a key that has gone from
        // every hive since it was opened (ERROR_KEY_DELETED).
        key_found = true;
        if (const auto* found = node->find_value(name)) {
            if (found->value.data_size() > buffer_size)
                return ERROR_MORE_DATA;
            value = found->value;
            return ERROR_SUCCESS;
        }
    }
    return key_found ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
}

// The size is checked before the type, so a large value of another type gives ERROR_MORE_DATA. The
// size includes the ending NUL: "abc" needs a buffer of 4.
long RegKey::QueryString(std::string_view name, std::string& text, std::size_t buffer_size) const
{
    RegValue value;
    const long code = QueryValue(name, value, buffer_size);
    if (code != ERROR_SUCCESS)
        return code;
    if (value.type != RegType::String)
        return ERROR_UNSUPPORTED_TYPE;
    text = std::move(value.text);
    return ERROR_SUCCESS;
}

long RegKey::QueryDword(std::string_view name, std::uint32_t& number) const
{
    RegValue value;
    const long code = QueryValue(name, value);
    if (code != ERROR_SUCCESS)
        return code;
    if (value.type != RegType::Dword)
        return ERROR_UNSUPPORTED_TYPE;
    number = value.number;
    return ERROR_SUCCESS;
}

long RegKey::SetValue(std::string_view name, const RegValue& value)
{
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!allows(access, RegAccess::Write))
        return ERROR_ACCESS_DENIED;
    if (value.type == RegType::None)
        return ERROR_INVALID_PARAMETER;
    // Below the classes root the value goes to the user's hive if the key exists there, and then
    // hides a machine value of the same name.
    return modify_node(root, names, [&](RegNode& node, bool& changed) {
        node.set_value(name, value);
        // Set without comparing, so writing equal data saves the file too.
        changed = true;
        return ERROR_SUCCESS;
    });
}

long RegKey::SetString(std::string_view name, std::string_view text)
{
    return SetValue(name, RegValue::String(std::string(text)));
}

long RegKey::SetDword(std::string_view name, std::uint32_t number)
{
    return SetValue(name, RegValue::Dword(number));
}

// Works through a second key, so this one stays open where it is. Creating and setting are two
// separate saves: if the second fails, the new key remains.
long RegKey::SetKeyValue(std::string_view sub_key, std::string_view text)
{
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!allows(access, RegAccess::Write))
        return ERROR_ACCESS_DENIED;
    RegKey key;
    const long code = key.Create(*this, sub_key, RegAccess::Write);
    if (code != ERROR_SUCCESS)
        return code;
    return key.SetString("", text);
}

long RegKey::EnumKey(std::uint32_t index, std::string& name, std::size_t name_buffer) const
{
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!allows(access, RegAccess::Read))
        return ERROR_ACCESS_DENIED;
    bool key_found = false;
    // The entry points into a hive's tree, so its name is copied out before any further call on
    // that hive. Each call counts from the start of the current lists, so a change between calls
    // can shift the indexes.
    const auto* entry = merged_entry<std::unique_ptr<RegNode>>(
        locations(root, names), index, key_found,
        [](const RegNode& node) -> const auto& { return node.subkeys(); },
        [](const std::unique_ptr<RegNode>& sub) -> std::string_view { return sub->name; });
    if (!key_found)
        return ERROR_KEY_DELETED;
    if (!entry)
        return ERROR_NO_MORE_ITEMS;
    const std::string& found = (*entry)->name;
    // One more byte for the ending NUL: the name "abc" needs a buffer of 4.
    if (found.size() + 1 > name_buffer)
        return ERROR_MORE_DATA;
    name = found;
    return ERROR_SUCCESS;
}

long RegKey::EnumValue(std::uint32_t index, std::string& name, RegValue& value,
                       std::size_t name_buffer, std::size_t data_buffer) const
{
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!allows(access, RegAccess::Read))
        return ERROR_ACCESS_DENIED;
    bool key_found = false;
    const auto* entry = merged_entry<RegNode::NamedValue>(
        locations(root, names), index, key_found,
        [](const RegNode& node) -> const auto& { return node.values(); },
        [](const RegNode::NamedValue& v) -> std::string_view { return v.name; });
    if (!key_found)
        return ERROR_KEY_DELETED;
    if (!entry)
        return ERROR_NO_MORE_ITEMS;
    // Both limits are tested before either output is written, so the caller never gets a name
    // without its data.
    if (entry->name.size() + 1 > name_buffer || entry->value.data_size() > data_buffer)
        return ERROR_MORE_DATA;
    name = entry->name;
    value = entry->value;
    return ERROR_SUCCESS;
}

long RegKey::DeleteValue(std::string_view name)
{
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!allows(access, RegAccess::Write))
        return ERROR_ACCESS_DENIED;
    return modify_node(root, names, [&](RegNode& node, bool& changed) {
        // The same flag tells modify() whether to save and picks the code: when nothing was
        // removed, the file is left alone.
        changed = node.remove_value(name);
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

long RegKey::DeleteKey(std::string_view sub_key)
{
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!allows(access, RegAccess::Write))
        return ERROR_ACCESS_DENIED;
    std::vector<std::string> full = names;
    const std::vector<std::string> below = split_path(sub_key);
    // An open key cannot delete itself this way. The check also makes sure that the path has a
    // last name, which the lambda's `end() - 1` and `back()` rely on.
    if (below.empty())
        return ERROR_INVALID_PARAMETER;
    full.insert(full.end(), below.begin(), below.end());
    const std::vector<Location> places = locations(root, full);
    const int target = existing(places);
    if (target < 0)
        return ERROR_FILE_NOT_FOUND;
    const Location& place = places[target];
    return place.hive->modify([&](RegNode& tree, bool& changed) {
        // A node is owned by its parent's list, so the parent must be found to remove it. It is
        // null when another process has removed it since existing() ran.
        std::vector<std::string> parent_path(place.path.begin(), place.path.end() - 1);
        RegNode* parent = find_node(tree, parent_path);
        changed = parent && parent->remove_subkey(place.path.back());
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}
