// Feeds arbitrary bytes to the registry hive reader as a hive file's text. What the reader makes
// is written out and read again: the second text must read as the same tree and write the same
// bytes (nothing the reader kept may move on a save), and no key read may break the key limits.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include "RegHive.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// Walks the tree without recursion and checks every key against the limits and the indexes.
void check_tree(const RegNode& root)
{
    std::vector<std::pair<const RegNode*, std::size_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        check(depth <= max_key_depth, "a key below the depth limit");
        if (node != &root)
            check(valid_key_name(node->name), "a key name within the limit");
        for (const auto& v : node->values())
            check(node->find_value(v.name) == &v, "each value found by its name");
        for (const auto& sub : node->subkeys()) {
            check(node->find_subkey(sub->name) == sub.get(), "each subkey found by its name");
            pending.emplace_back(sub.get(), depth + 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!RegHive::is_hive_text(text))
        return 0; // refused as a whole, never read
    const auto first = RegHive::parse(text);
    check_tree(*first);
    const std::string once = RegHive::serialize(*first);
    const auto second = RegHive::parse(once);
    check_tree(*second);
    const std::string twice = RegHive::serialize(*second);
    check(once == twice, "a saved hive reads back to the same text");
    return 0;
}
