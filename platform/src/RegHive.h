#pragma once

#include <platform/Registry.h>

#include "TextFile.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Names of keys and values compare ignoring ASCII case only (UTF-8 bytes above 127 compare as
// they are).
bool same_name(std::string_view a, std::string_view b);

// One key of a hive; owns its subkeys. Both lists keep creation order, which is the order the
// enumeration calls give.
struct RegNode
{
    struct NamedValue
    {
        std::string name;
        RegValue value;
    };

    std::string name;
    std::vector<NamedValue> values;
    std::vector<std::unique_ptr<RegNode>> subkeys; // owned

    RegNode* find_subkey(std::string_view key) const;
    const NamedValue* find_value(std::string_view value_name) const;
    // Replaces the data of an existing value (its place and spelling stay) or appends a new one.
    void set_value(std::string_view value_name, const RegValue& value);
    bool remove_value(std::string_view value_name);
    bool remove_subkey(std::string_view key);
    // The subkey, appended when missing.
    RegNode& subkey(std::string_view key);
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
    // (an unreadable file is never overwritten).
    long modify(const std::function<long(RegNode& root, bool& changed)>& change);

    // The hive file's text form, and back. Lines that do not parse are skipped.
    static std::string serialize(const RegNode& root);
    static std::unique_ptr<RegNode> parse(const std::string& text);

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
