#include "RegHive.h"

#include <platform/ErrorCodes.h>

#include <QLockFile>
#include <QString>

#include <algorithm>
#include <cstdio>

namespace {

char fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Quoted text with the few escapes a line-based file needs; other bytes, UTF-8 included, as is.
void append_quoted(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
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

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = fold(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads a quoted text at `pos`; advances past the closing quote.
bool parse_quoted(std::string_view line, std::size_t& pos, std::string& text)
{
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
            if (pos + 2 >= line.size())
                return false;
            const int hi = hex_digit(line[pos + 1]);
            const int lo = hex_digit(line[pos + 2]);
            if (hi < 0 || lo < 0)
                return false;
            text += static_cast<char>(hi * 16 + lo);
            pos += 2;
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

bool starts_with(std::string_view s, std::size_t pos, std::string_view prefix)
{
    return s.substr(pos, prefix.size()) == prefix;
}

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
        if (line.size() - pos != 8)
            return false;
        std::uint32_t number = 0;
        for (; pos < line.size(); ++pos) {
            const int d = hex_digit(line[pos]);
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
            const int hi = hex_digit(line[pos]);
            const int lo = hex_digit(line[pos + 1]);
            if (hi < 0 || lo < 0)
                return false;
            bytes.push_back(static_cast<unsigned char>(hi * 16 + lo));
            pos += 2;
            if (pos < line.size() && line[pos++] != ',')
                return false;
        }
        value = RegValue::Binary(std::move(bytes));
        return true;
    }
    if (starts_with(line, pos, "multi:")) {
        pos += 6;
        std::vector<std::string> list;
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

void serialize_key(std::string& out, const RegNode& node, const std::string& path)
{
    if (!path.empty())
        out += "\n[" + path + "]\n";
    for (const auto& v : node.values) {
        if (v.value.type == RegType::None)
            continue;
        if (v.name.empty())
            out += '@';
        else
            append_quoted(out, v.name);
        out += '=';
        append_data(out, v.value);
        out += '\n';
    }
    for (const auto& sub : node.subkeys)
        serialize_key(out, *sub, path.empty() ? sub->name : path + '\\' + sub->name);
}

} // namespace

bool same_name(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return fold(x) == fold(y); });
}

RegNode* RegNode::find_subkey(std::string_view key) const
{
    for (const auto& sub : subkeys)
        if (same_name(sub->name, key))
            return sub.get();
    return nullptr;
}

const RegNode::NamedValue* RegNode::find_value(std::string_view value_name) const
{
    for (const auto& v : values)
        if (same_name(v.name, value_name))
            return &v;
    return nullptr;
}

void RegNode::set_value(std::string_view value_name, const RegValue& value)
{
    for (auto& v : values) {
        if (same_name(v.name, value_name)) {
            v.value = value;
            return;
        }
    }
    values.push_back({std::string(value_name), value});
}

bool RegNode::remove_value(std::string_view value_name)
{
    const auto it = std::find_if(values.begin(), values.end(), [&](const NamedValue& v) {
        return same_name(v.name, value_name);
    });
    if (it == values.end())
        return false;
    values.erase(it);
    return true;
}

bool RegNode::remove_subkey(std::string_view key)
{
    const auto it = std::find_if(subkeys.begin(), subkeys.end(),
                                 [&](const auto& sub) { return same_name(sub->name, key); });
    if (it == subkeys.end())
        return false;
    subkeys.erase(it);
    return true;
}

RegNode& RegNode::subkey(std::string_view key)
{
    if (RegNode* found = find_subkey(key))
        return *found;
    subkeys.push_back(std::make_unique<RegNode>());
    subkeys.back()->name = std::string(key);
    return *subkeys.back();
}

RegNode* find_node(const RegNode& root, const std::vector<std::string>& path)
{
    const RegNode* node = &root;
    for (const auto& name : path) {
        node = node->find_subkey(name);
        if (!node)
            return nullptr;
    }
    return const_cast<RegNode*>(node);
}

RegHive::RegHive(std::string file) : file_path(std::move(file)), root(std::make_unique<RegNode>())
{
}

void RegHive::refresh()
{
    if (have_tree && !read_failed && file_identity(file_path) == loaded)
        return;
    std::string text;
    FileIdentity identity;
    const ReadStatus status = read_whole_file(file_path, text, &identity);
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

long RegHive::modify(const std::function<long(RegNode& root, bool& changed)>& change)
{
    if (!writable())
        return ERROR_ACCESS_DENIED;
    if (!make_folders(folder_of(file_path)))
        return ERROR_REGISTRY_IO_FAILED;
    // The lock spans read, change and save: a writer that read the file before another saved it
    // would otherwise save over the other's change.
    QLockFile lock(QString::fromUtf8(file_path + ".lock"));
    if (!lock.tryLock(10000))
        return ERROR_REGISTRY_IO_FAILED;

    std::string text;
    FileIdentity identity;
    const ReadStatus status = read_whole_file(file_path, text, &identity);
    if (status == ReadStatus::Failed) {
        read_failed = true;
        return ERROR_REGISTRY_IO_FAILED;
    }
    auto fresh = status == ReadStatus::Read ? parse(text) : std::make_unique<RegNode>();
    bool changed = false;
    const long code = change(*fresh, changed);
    if (changed) {
        if (!replace_file(file_path, serialize(*fresh))) {
            have_tree = false;
            return ERROR_REGISTRY_IO_FAILED;
        }
        identity = file_identity(file_path); // still under the lock: this is our version
    }
    root = std::move(fresh);
    loaded = identity;
    read_failed = false;
    have_tree = true;
    return code;
}

std::string RegHive::serialize(const RegNode& root)
{
    std::string out = "; Lindral registry hive. Keys in [brackets], one value a line.\n";
    serialize_key(out, root, {});
    return out;
}

std::unique_ptr<RegNode> RegHive::parse(const std::string& text)
{
    auto root = std::make_unique<RegNode>();
    RegNode* current = root.get();
    for (const std::string& line : split_lines(text)) {
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            const std::size_t close = line.find_last_of(']');
            if (close == std::string::npos || close == 0) {
                current = nullptr; // a broken header: its values belong to no key we know
                continue;
            }
            current = root.get();
            const std::string path = line.substr(1, close - 1);
            std::size_t start = 0;
            while (start <= path.size()) {
                std::size_t end = path.find('\\', start);
                if (end == std::string::npos)
                    end = path.size();
                if (end > start)
                    current = &current->subkey(std::string_view(path).substr(start, end - start));
                start = end + 1;
            }
            continue;
        }
        if (!current)
            continue;
        std::size_t pos = 0;
        std::string name;
        if (line[0] == '@')
            pos = 1;
        else if (!parse_quoted(line, pos, name))
            continue;
        if (pos >= line.size() || line[pos] != '=')
            continue;
        RegValue value;
        if (parse_data(line, pos + 1, value))
            current->set_value(name, value);
    }
    return root;
}
