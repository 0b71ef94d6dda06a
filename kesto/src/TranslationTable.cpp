#include <kesto/TranslationTable.h>

#include <kesto/SgmlTag.h>
#include <kesto/TableBuilder.h>
#include <kesto/TaggedDataReceiver.h>
#include <kesto/TaggedFileReader.h>

#include "AsciiSpace.h"
#include "ByteSearch.h"

#include <algorithm>
#include <cstring>
#include <ostream>

namespace {

// Writes the text as attribute value text is written, so that it reads back byte for byte on
// one line: "<", ">" and "&" as entities, line ends as character references, and a leading "%"
// or a text of blanks alone begun with a reference (the reader would skip or take them as a
// comment otherwise).
void write_value_text(std::ostream& out, const char* text)
{
    const char* first = text;
    while (kesto_ascii::is_space_in_line(*first))
        ++first;
    const bool only_blanks = *first == '\0' && first != text;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c == '<')
            out << "&lt;";
        else if (c == '>')
            out << "&gt;";
        else if (c == '&')
            out << "&amp;";
        else if (c == '\n' || c == '\r' || (p == first && c == '%') || (only_blanks && p == text))
            out << "&#" << static_cast<int>(static_cast<unsigned char>(c)) << ';';
        else
            out.put(c);
    }
}

// The code point of a character reference's name ("#10", "#x1F"), or -1 when it is not a valid
// one: no digits, a non-digit, 0, a surrogate or beyond the last code point.
long reference_code(const char* name, std::size_t n)
{
    if (n < 2 || name[0] != '#')
        return -1;
    std::size_t i = 1;
    int base = 10;
    if (name[1] == 'x' || name[1] == 'X') {
        base = 16;
        ++i;
    }
    if (i == n)
        return -1;
    long code = 0;
    for (; i < n; ++i) {
        const char c = name[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return -1;
        code = code * base + digit;
        if (code > 0x10FFFF)
            return -1;
    }
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF))
        return -1;
    return code;
}

void append_utf8(std::string& out, long code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

const char* TranslationTable::translate(const char* name) const
{
    if (!name)
        return nullptr;
    if (!many)
        return translate(std::string_view(name));
    // Found by the C text itself: a text read may hold many entities, and an sString made for
    // each lookup would cost an allocation apiece. Orders as the map's own comparison.
    auto by_text = [](const void* key, const AvlNode* node) {
        return -Avl<sString, sString>::item(node).key.compare(static_cast<const char*>(key));
    };
    const AvlNode* node = entries.getNode(name, by_text);
    return node ? Avl<sString, sString>::item(node).value.get() : nullptr;
}

const std::string* TranslationTable::few_replacement(std::string_view name) const
{
    // Names of entities are a few bytes long: compared here byte by byte, without a call.
    const std::size_t n = name.size();
    for (const auto& [known, replacement] : few) {
        if (known.size() != n)
            continue;
        std::size_t i = 0;
        while (i < n && known[i] == name[i])
            ++i;
        if (i == n)
            return &replacement;
    }
    return nullptr;
}

const char* TranslationTable::translate(std::string_view name) const
{
    if (!many) {
        const std::string* replacement = few_replacement(name);
        return replacement ? replacement->c_str() : nullptr;
    }
    return translate(std::string(name).c_str());
}

int TranslationTable::add(const char* name, const char* replacement)
{
    if (!name)
        return 0;
    const char* text = replacement ? replacement : "";
    if (entries.insert(sString(name), sString(text))) {
        longest = std::max(longest, std::strlen(name));
        if (!many && few.size() < most_few) {
            few.emplace_back(name, text);
        } else if (!many) {
            few.clear();
            many = true;
        }
    }
    return 0;
}

int TranslationTable::remove(const char* name)
{
    if (!name)
        return 0;
    (void)entries.remove(sString(name));
    if (!many)
        std::erase_if(few, [name](const auto& entry) { return entry.first == name; });
    return 0;
}

int TranslationTable::read(std::istream& in)
{
    const int before = getSize();
    TableBuilder builder(this);
    TaggedFileReader reader(&builder);
    const int result = reader.read(in);
    if (result != TaggedDataReceiver::read_done)
        return -1;
    return getSize() - before;
}

void TranslationTable::write(std::ostream& out) const
{
    out << SgmlStartTag("translations") << '\n';
    AvlIter<sString, sString> it(entries);
    while (const Assoc<sString, sString>* entry = it.getNext()) {
        out << spaces(2) << SgmlStartTag("translation") << '\n';
        out << spaces(4) << SgmlStartTag("from");
        write_value_text(out, entry->key.get());
        out << SgmlStopTag("from") << '\n';
        out << spaces(4) << SgmlStartTag("to");
        write_value_text(out, entry->value.get());
        out << SgmlStopTag("to") << '\n';
        out << spaces(2) << SgmlStopTag("translation") << '\n';
    }
    out << SgmlStopTag("translations") << '\n';
}

std::string translate(const char* text, const TranslationTable& table)
{
    std::string out;
    translate_into(out, text, table);
    return out;
}

void translate_into(std::string& out, const char* text, const TranslationTable& table)
{
    if (text)
        translate_into(out, std::string_view(text), table);
}

void translate_into(std::string& out, std::string_view text, const TranslationTable& table)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    // The ";" after the last "&" seen: a text of many "&" before one far ";" is still scanned
    // once.
    const char* semicolon = nullptr;
    // Most replacements are shorter than their entities.
    out.reserve(out.size() + text.size());
    for (;;) {
        const char* amp = find_byte(p, end, '&');
        if (!amp)
            break;
        if (!semicolon || semicolon < amp)
            semicolon = find_byte(amp + 1, end, ';');
        if (!semicolon)
            break;
        out.append(p, std::size_t(amp - p));
        const char* name = amp + 1;
        const std::size_t n = std::size_t(semicolon - name);
        const long code = reference_code(name, n);
        if (code >= 0) {
            append_utf8(out, code);
            p = semicolon + 1;
            continue;
        }
        // A table of few names, as the five of XML, is searched here, and the replacement
        // appended with the length it has.
        const std::string* listed = nullptr;
        const char* replacement = nullptr;
        if (n > table.longest) {
            // No name of the table.
        } else if (!table.many) {
            listed = table.few_replacement(std::string_view(name, n));
        } else {
            replacement = table.translate(std::string_view(name, n));
        }
        if (listed) {
            // Most replacements are one byte, as the five of XML.
            if (listed->size() == 1)
                out.push_back(listed->front());
            else
                out += *listed;
            p = semicolon + 1;
        } else if (replacement) {
            out += replacement;
            p = semicolon + 1;
        } else {
            // Not an entity: the "&" stays, and scanning goes on right after it, so that an
            // entity further on ("R&D &lt; x") is still found.
            out += '&';
            p = amp + 1;
        }
    }
    out.append(p, std::size_t(end - p));
}
