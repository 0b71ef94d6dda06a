#pragma once

#include <platform/Registry.h>

#include "TextFile.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Names of keys and values compare ignoring ASCII case only (UTF-8 bytes above 127 compare as
// they are).
bool same_name(std::string_view a, std::string_view b);
// How many name comparisons this process has made: growth checks count them.
std::size_t name_comparisons();

// The Windows limits on keys: a key name holds at most 255 characters, and a key lies at most
// 512 levels below its hive's root. A file holds no deeper key, so nothing that walks a tree
// read from a file goes deeper either.
inline constexpr std::size_t max_key_name_length = 255;
inline constexpr std::size_t max_key_depth = 512;
// The most a hive read takes; a larger file is refused as unreadable, and never overwritten.
inline constexpr std::size_t max_hive_file_size = std::size_t(64) << 20;
// True when `name` is not empty and within the length limit.
bool valid_key_name(std::string_view name);

// One key of a hive; owns its subkeys. Both lists keep creation order, which is the order the
// enumeration calls give; names are found through an index, and every change goes through the
// members so that the index stays right.
class RegNode
{
public:
    struct NamedValue
    {
        std::string name;
        RegValue value;
    };

    struct NameHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const;
    };
    struct NameEqual
    {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return same_name(a, b); }
    };

    RegNode() = default;
    explicit RegNode(std::string key_name) : name(std::move(key_name)) {}
    RegNode(const RegNode&) = delete;
    RegNode& operator=(const RegNode&) = delete;
    ~RegNode(); // without recursion: a tree may be as deep as the limit allows

    std::string name;
    // Lines of the file that this reader does not understand (a value type it does not know, a
    // header it cannot use, with the lines below it): written back as they were, so that a save
    // loses nothing that another version or a hand wrote.
    std::vector<std::string> kept_lines;

    const std::vector<NamedValue>& values() const { return value_list; }
    const std::vector<std::unique_ptr<RegNode>>& subkeys() const { return subkey_list; }

    RegNode* find_subkey(std::string_view key) const;
    const NamedValue* find_value(std::string_view value_name) const;
    // Replaces the data of an existing value (its place and spelling stay) or appends a new one.
    void set_value(std::string_view value_name, const RegValue& value);
    bool remove_value(std::string_view value_name);
    bool remove_subkey(std::string_view key);
    // The subkey, appended when missing.
    RegNode& subkey(std::string_view key);

private:
    std::vector<NamedValue> value_list;
    std::vector<std::unique_ptr<RegNode>> subkey_list; // owned
    // Indexes by name: a position in value_list, and a subkey (not owned).
    std::unordered_map<std::string, std::size_t, NameHash, NameEqual> value_index;
    std::unordered_map<std::string, RegNode*, NameHash, NameEqual> subkey_index;
};

// One hive file and the tree last read from it. The tree is only a cache of the file: reads
// re-read the file when another process has replaced it, and every change is made under a lock
// file on a copy read afresh, then saved atomically, so no process loses another's writes.
class RegHive
{
public:
    explicit RegHive(std::string file);
    RegHive(const RegHive&) = delete;
    RegHive& operator=(const RegHive&) = delete;

    const std::string& file() const { return file_path; }
    // The key at `path` (names below the hive's root) as the file holds it now; null when
    // missing. The pointer dies at the next call on this hive.
    const RegNode* find(const std::vector<std::string>& path);
    bool writable() const;
    // Runs `change` on the tree read afresh under the hive's lock and saves the tree when the
    // change says it `changed` something. Returns the change's code, ERROR_ACCESS_DENIED when
    // the hive refuses writes, ERROR_REGISTRY_IO_FAILED when the file cannot be read or saved
    // (an unreadable file, one that is not text or one over the size limit, is never
    // overwritten) or when another writer holds the lock too long.
    long modify(const std::function<long(RegNode& root, bool& changed)>& change);

    // The hive file's text form, and back. Lines that do not parse are kept with the key they
    // stand under (with the root when they stand under no usable header) and written back.
    // A header is written only for a key that holds something or has no subkeys: the others
    // are made by the headers below them, so the file grows with the tree, not with its depth.
    static std::string serialize(const RegNode& root);
    static std::unique_ptr<RegNode> parse(const std::string& text);
    // False for content that is not a hive's text at all (it holds NUL bytes).
    static bool is_hive_text(const std::string& text);

    bool forced_read_only = false; // set by Registry::set_read_only

private:
    void refresh();

    std::string file_path;
    std::unique_ptr<RegNode> root; // owns the tree as last read or saved
    FileIdentity loaded;           // the file version `root` matches
    bool have_tree = false;
    bool read_failed = false;
};

// The node at `path` below `root`, or null.
RegNode* find_node(const RegNode& root, const std::vector<std::string>& path);
