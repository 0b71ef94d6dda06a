/*
 * Holds a registry hive as a tree of RegNode objects in memory and as a line-based text file on
 * disk. Reads go through find, which reloads the tree when the file's identity has changed. Writes
 * go through modify, which locks, reads the file afresh, lets a callback change that new tree,
 * saves it and then makes it the current one. Either can replace the tree, so a node pointer must
 * not be kept across calls. parse and serialize mirror each other, and value lines or headers that
 * parse cannot use are kept and written back.
 */
#include "RegHive.h"
#include "WriterLock.h"

#include <platform/AsciiText.h>
#include <platform/Files.h>
#include <platform/ErrorCodes.h>


#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>


namespace {

// Quoted text with the few escapes a line-based file needs; other bytes, UTF-8 included, as is.
void append_quoted(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes are negative and would pass the test for control
        // characters below; the unsigned copy prevents that.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Covers NUL too, written as \x00, so a text containing one can be stored although
            // is_hive_text refuses a raw NUL.
            if (u < 0x20 || u == 0x7f) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", u);
                out += hex;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Reads a quoted text at `pos`; advances past the closing quote.
bool parse_quoted(std::string_view line, std::size_t& pos, std::string& text)
{
    // On failure `pos` and `text` may already have changed, so callers give up on the whole line.
    if (pos >= line.size() || line[pos] != '"')
        return false;
    text.clear();
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++pos >= line.size())
            return false;
        switch (line[pos]) {
        case '\\':
            text += '\\';
            break;
        case '"':
            text += '"';
            break;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 't':
            text += '\t';
            break;
        case 'x': {
            // `pos` is on the x and two digits must follow: \x1f gives 1 * 16 + 15 = 31. The
            // loop's own step then leaves the last digit.
            if (pos + 2 >= line.size())
                return false;
            const int hi = ascii_hex_value(line[pos + 1]);
            const int lo = ascii_hex_value(line[pos + 2]);
            if (hi < 0 || lo < 0)
                return false;
            text += static_cast<char>(hi * 16 + lo);
            pos += 2;
            break;
        }
        default:
            // An unknown escape fails the line instead of being guessed at, and parse then keeps
            // the line as it stands.
            return false;
        }
    }
    return false;
}

bool starts_with(std::string_view s, std::size_t pos, std::string_view prefix)
{
    // `pos` may equal the length, which compares an empty rest, but must not exceed it, or substr
    // throws.
    return s.substr(pos, prefix.size()) == prefix;
}

// The prefix selects the type. `value` is assigned only after the whole rest of the line has been
// read, so a failure leaves it unchanged.
bool parse_data(std::string_view line, std::size_t pos, RegValue& value)
{
    if (pos < line.size() && line[pos] == '"') {
        std::string text;
        if (!parse_quoted(line, pos, text) || pos != line.size())
            return false;
        value = RegValue::String(std::move(text));
        return true;
    }
    if (starts_with(line, pos, "dword:")) {
        pos += 6;
        // Exactly eight digits, as append_data writes them: 255 is "dword:000000ff". The number
        // therefore cannot overflow 32 bits.
        if (line.size() - pos != 8)
            return false;
        std::uint32_t number = 0;
        for (; pos < line.size(); ++pos) {
            const int d = ascii_hex_value(line[pos]);
            if (d < 0)
                return false;
            number = number * 16 + static_cast<std::uint32_t>(d);
        }
        value = RegValue::Dword(number);
        return true;
    }
    if (starts_with(line, pos, "hex:")) {
        pos += 4;
        std::vector<unsigned char> bytes;
        while (pos < line.size()) {
            if (pos + 2 > line.size())
                return false;
            const int hi = ascii_hex_value(line[pos]);
            const int lo = ascii_hex_value(line[pos + 1]);
            if (hi < 0 || lo < 0)
                return false;
            bytes.push_back(static_cast<unsigned char>(hi * 16 + lo));
            pos += 2;
            // Steps over the separator: "hex:0a,ff" gives the bytes 10 and 255. A bare "hex:"
            // never enters the loop and gives an empty value.
            if (pos < line.size() && line[pos++] != ',')
                return false;
        }
        value = RegValue::Binary(std::move(bytes));
        return true;
    }
    if (starts_with(line, pos, "multi:")) {
        pos += 6;
        std::vector<std::string> list;
        // An empty rest is an empty list, whereas a pair of quotes is a list with one empty entry.
        while (pos < line.size()) {
            std::string entry;
            if (!parse_quoted(line, pos, entry))
                return false;
            list.push_back(std::move(entry));
            if (pos < line.size() && line[pos++] != ',')
                return false;
        }
        value = RegValue::MultiString(std::move(list));
        return true;
    }
    return false;
}

void append_data(std::string& out, const RegValue& value)
{
    // The longest content is "dword:" with eight digits, 14 characters and the terminator.
    char buffer[16];
    switch (value.type) {
    case RegType::String:
        append_quoted(out, value.text);
        break;
    case RegType::Dword:
        std::snprintf(buffer, sizeof buffer, "dword:%08x", static_cast<unsigned>(value.number));
        out += buffer;
        break;
    case RegType::Binary:
        out += "hex:";
        for (std::size_t i = 0; i < value.bytes.size(); ++i) {
            std::snprintf(buffer, sizeof buffer, i ? ",%02x" : "%02x", value.bytes[i]);
            out += buffer;
        }
        break;
    case RegType::MultiString:
        out += "multi:";
        for (std::size_t i = 0; i < value.list.size(); ++i) {
            if (i)
                out += ',';
            append_quoted(out, value.list[i]);
        }
        break;
    case RegType::None:
        break;
    }
}

void append_value_lines(std::string& out, const RegNode& node)
{
    // Values come before the kept lines. The root's kept lines can include an unusable header, and
    // the reader would assign values below it to no key.
    for (const auto& v : node.values()) {
        // A value without a type has no written form, so it is gone after the next load.
        if (v.value.type == RegType::None)
            continue;
        // The default value has an empty name and is written as a bare @; a value really named @
        // is quoted, so the two stay distinct.
        if (v.name.empty())
            out += '@';
        else
            append_quoted(out, v.name);
        out += '=';
        append_data(out, v.value);
        out += '\n';
    }
    for (const auto& line : node.kept_lines)
        out += line + '\n';
}

// The names of a header's path, or false when the path breaks the key limits.
bool split_header(std::string_view path, std::vector<std::string_view>& names)
{
    names.clear();
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        // Empty parts are skipped, so doubled, leading or trailing backslashes do no harm, and an
        // empty path yields no names, which means the root.
        if (end > start) {
            const std::string_view name = path.substr(start, end - start);
            // The depth is tested before the name is added: max_key_depth names pass and one more
            // is refused. The names are views into `path` and last only as long as its text.
            if (!valid_key_name(name) || names.size() == max_key_depth)
                return false;
            names.push_back(name);
        }
        start = end + 1;
    }
    return true;
}

std::atomic<std::size_t> comparisons{0};

} // namespace

bool same_name(std::string_view a, std::string_view b)
{
    // Relaxed order is enough, as the counter guards no other data.
    comparisons.fetch_add(1, std::memory_order_relaxed);
    return ascii_equal_ignoring_case(a, b);
}

std::size_t name_comparisons()
{
    return comparisons.load(std::memory_order_relaxed);
}

bool valid_key_name(std::string_view name)
{
    std::size_t characters = 0;
    for (const char c : name) {
        // UTF-8 continuation bytes have the top bits 10 and are not counted, so a two-byte letter
        // adds one.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++characters; // a UTF-8 character counts once, whatever its length
    }
    return !name.empty() && characters <= max_key_name_length;
}

std::size_t RegNode::NameHash::operator()(std::string_view name) const
{
    std::size_t hash = 14695981039346656037ull;
    // Hashes the lower-case form, because names that differ only in ASCII case must land in the
    // same bucket to be found as equal.
    for (const char c : name)
        hash = (hash ^ static_cast<unsigned char>(ascii_lower(c))) * 1099511628211ull;
    return hash;
}

RegNode::~RegNode()
{
    // Default destruction would recurse once for each level of the tree. Moving the descendants
    // into one list keeps the stack use flat.
    std::vector<std::unique_ptr<RegNode>> pending = std::move(subkey_list);
    while (!pending.empty()) {
        std::unique_ptr<RegNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& sub : node->subkey_list)
            pending.push_back(std::move(sub));
        // The moved-from entries are null, so the node's own destructor, run at the end of this
        // round, finds nothing to descend into.
        node->subkey_list.clear();
    }
}

RegNode* RegNode::find_subkey(std::string_view key) const
{
    const auto it = subkey_index.find(key);
    return it == subkey_index.end() ? nullptr : it->second;
}

const RegNode::NamedValue* RegNode::find_value(std::string_view value_name) const
{
    const auto it = value_index.find(value_name);
    // The index stores places rather than pointers, because the values move when the vector grows.
    // The returned pointer is good only until values are added or removed.
    return it == value_index.end() ? nullptr : &value_list[it->second];
}

void RegNode::set_value(std::string_view value_name, const RegValue& value)
{
    const auto it = value_index.find(value_name);
    if (it != value_index.end()) {
        // Only the value is replaced; the entry keeps its place and the spelling it was first
        // given.
        value_list[it->second].value = value;
        return;
    }
    value_list.push_back({std::string(value_name), value});
    value_index.emplace(std::string(value_name), value_list.size() - 1);
}

bool RegNode::remove_value(std::string_view value_name)
{
    const auto it = value_index.find(value_name);
    if (it == value_index.end())
        return false;
    const std::size_t place = it->second;
    value_index.erase(it);
    value_list.erase(value_list.begin() + static_cast<std::ptrdiff_t>(place));
    // Values behind the gap moved down by one: after removing place 1 of four, places 2 and 3
    // become 1 and 2.
    for (auto& entry : value_index)
        if (entry.second > place)
            --entry.second;
    return true;
}

bool RegNode::remove_subkey(std::string_view key)
{
    const auto it = subkey_index.find(key);
    if (it == subkey_index.end())
        return false;
    // The pointer is copied before the index entry is erased, since that invalidates the iterator.
    // Erasing from the list then frees the whole subtree.
    const RegNode* gone = it->second;
    subkey_index.erase(it);
    subkey_list.erase(std::find_if(subkey_list.begin(), subkey_list.end(),
                                   [&](const auto& sub) { return sub.get() == gone; }));
    return true;
}

RegNode& RegNode::subkey(std::string_view key)
{
    if (RegNode* found = find_subkey(key))
        return *found;
    // The list owns the node and the index only points to it. The address stays the same when the
    // list grows, as each node is allocated separately.
    subkey_list.push_back(std::make_unique<RegNode>(std::string(key)));
    subkey_index.emplace(std::string(key), subkey_list.back().get());
    return *subkey_list.back();
}

RegNode* find_node(const RegNode& root, const std::vector<std::string>& path)
{
    const RegNode* node = &root;
    for (const auto& name : path) {
        node = node->find_subkey(name);
        if (!node)
            return nullptr;
    }
    // One walk serves readers and writers; an empty path gives the root. A caller may write only
    // to a tree it is allowed to change, such as the one modify passes to its callback.
    return const_cast<RegNode*>(node);
}

RegHive::RegHive(std::string file) : file_path(std::move(file)), root(std::make_unique<RegNode>())
{
}

namespace {

// Reads the hive file; Failed covers every file that must not be overwritten.
ReadStatus read_hive(const std::string& file, std::string& text, FileIdentity& identity)
{
    ReadStatus status = read_whole_file(file, text, &identity, max_hive_file_size);
    if (status == ReadStatus::TooLarge ||
        (status == ReadStatus::Read && !RegHive::is_hive_text(text)))
        status = ReadStatus::Failed;
    return status;
}

} // namespace

void RegHive::refresh()
{
    // After a failed read the file is tried again on each call, even when its identity is
    // unchanged.
    if (have_tree && !read_failed && file_identity(file_path) == loaded)
        return;
    std::string text;
    FileIdentity identity;
    const ReadStatus status = read_hive(file_path, text, identity);
    // Unless the file was read, the tree is empty, so lookups then find no keys; read_failed
    // records whether that came from a failure.
    root = status == ReadStatus::Read ? parse(text) : std::make_unique<RegNode>();
    loaded = identity;
    read_failed = status == ReadStatus::Failed;
    have_tree = true;
}

const RegNode* RegHive::find(const std::vector<std::string>& path)
{
    refresh();
    return find_node(*root, path);
}

bool RegHive::writable() const
{
    // No file (no settings folder) must not mean "the current folder".
    return !forced_read_only && !file_path.empty() && path_writable(file_path);
}

// `change` must set `changed` for its work to be saved. Its return code is passed on but does not
// decide about saving.
long RegHive::modify(const std::function<long(RegNode& root, bool& changed)>& change)
{
    if (!writable())
        return ERROR_ACCESS_DENIED;
    if (!make_folders(folder_of(file_path)))
        return ERROR_REGISTRY_IO_FAILED;
    // The lock spans read, change and save: a writer that read the file before another saved it
    // would otherwise save over the other's change.
    WriterLock lock(file_path);
    if (!lock.acquire(std::chrono::seconds(10)))
        return ERROR_REGISTRY_IO_FAILED;

    std::string text;
    FileIdentity identity;
    const ReadStatus status = read_hive(file_path, text, identity);
    if (status == ReadStatus::Failed) {
        // Makes the next refresh read the file again instead of relying on the cached tree.
        read_failed = true;
        return ERROR_REGISTRY_IO_FAILED;
    }
    // The callback works on a separate tree, so an early return below leaves `root` without
    // half-made changes.
    auto fresh = status == ReadStatus::Read ? parse(text) : std::make_unique<RegNode>();
    bool changed = false;
    const long code = change(*fresh, changed);
    if (changed) {
        const std::string saved = serialize(*fresh);
        // A file the reader refuses would lose every key of the hive to the next process.
        if (saved.size() > max_hive_file_size)
            return ERROR_INVALID_PARAMETER;
        if (!WriteStringToFile(saved, file_path)) {
            // After a failed save the file's state is uncertain, so the next lookup must load it
            // again.
            have_tree = false;
            return ERROR_REGISTRY_IO_FAILED;
        }
        identity = file_identity(file_path); // still under the lock: this is our version
    }
    // Adopted even when nothing changed, because it is the version just read under the lock. The
    // old tree is freed here, along with nodes that find handed out.
    root = std::move(fresh);
    loaded = identity;
    read_failed = false;
    have_tree = true;
    return code;
}

std::string RegHive::serialize(const RegNode& root)
{
    std::string out = "; Lindral registry hive. Keys in [brackets], one value a line.\n";
    append_value_lines(out, root);
    // Depth first, in creation order, without recursion; `path` holds the current key's path.
    struct Level
    {
        const RegNode* node;
        // The child to visit when this level is next on top of the stack.
        std::size_t next_subkey;
        std::size_t path_length; // of the parent's path
    };
    std::vector<Level> stack;
    std::string path;
    stack.push_back({&root, 0, 0});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next_subkey == level.node->subkeys().size()) {
            // With its subkeys done, the key's name is cut off again: "A\B" goes back to length 1,
            // "A".
            path.resize(level.path_length);
            stack.pop_back();
            continue;
        }
        // `sub` refers to the tree and stays valid; `level` refers into the stack and must not be
        // used after the push below.
        const RegNode& sub = *level.node->subkeys()[level.next_subkey++];
        const std::size_t parent_length = path.size();
        if (!path.empty())
            path += '\\';
        path += sub.name;
        // A key that only leads to others gets no header, since parse recreates it from their
        // paths: "[A\B]" alone brings back A. An empty key without subkeys does need one, or it
        // would be lost.
        if (!sub.values().empty() || !sub.kept_lines.empty() || sub.subkeys().empty()) {
            out += "\n[" + path + "]\n";
            append_value_lines(out, sub);
        }
        stack.push_back({&sub, 0, parent_length});
    }
    return out;
}

bool RegHive::is_hive_text(const std::string& text)
{
    return text.find('\0') == std::string::npos;
}

std::unique_ptr<RegNode> RegHive::parse(const std::string& text)
{
    auto root = std::make_unique<RegNode>();
    // The key that value lines go to; null while below a header that could not be used.
    RegNode* current = root.get();
    std::vector<std::string_view> names;
    for (std::string& line : split_lines(text)) {
        // Every CR that ends a line goes: a kept line written back with one would lose it to
        // the next read, and the saved text would not read as it was saved.
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Comments and blank lines are not kept; serialize writes its own.
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // The last bracket closes the header, so a key name may contain one: "[A]B]" names the
            // key "A]B".
            const std::size_t close = line.find_last_of(']');
            if (close == std::string::npos || close == 0 ||
                !split_header(std::string_view(line).substr(1, close - 1), names)) {
                // A header we cannot use: it and the lines below it belong to no key we know.
                current = nullptr;
                root->kept_lines.push_back(line);
                continue;
            }
            current = root.get();
            // Creates the missing keys on the way. A repeated header continues the same key, and a
            // later value of the same name replaces the earlier one.
            for (const std::string_view name : names)
                current = &current->subkey(name);
            continue;
        }
        if (!current) {
            root->kept_lines.push_back(line);
            continue;
        }
        // `@` names the default value; any other name is quoted.
        std::size_t pos = line[0] == '@' ? 1 : 0;
        std::string name;
        RegValue value;
        // The equals sign must follow the name directly. A line that fails at some point is kept
        // unchanged with its key, so saving the hive does not drop it.
        if ((pos == 1 || parse_quoted(line, pos, name)) && pos < line.size() && line[pos] == '=' &&
            parse_data(line, pos + 1, value))
            current->set_value(name, value);
        else
            current->kept_lines.push_back(line);
    }
    return root;
}
