#include <kesto/TranslationTable.h>

#include <kesto/SgmlTag.h>
#include <kesto/TableBuilder.h>
#include <kesto/TaggedDataReceiver.h>
#include <kesto/TaggedFileReader.h>

#include "AsciiSpace.h"
#include "ByteSearch.h"

#include <algorithm>
#include <cstdint>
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

// Copies n bytes, where n is at least the size of Word and at most twice it, as two words that may
// overlap.
template <class Word>
void copy_two_words(char* to, const char* from, std::size_t n)
{
    Word first;
    Word last;
    std::memcpy(&first, from, sizeof first);
    std::memcpy(&last, from + n - sizeof last, sizeof last);
    std::memcpy(to, &first, sizeof first);
    std::memcpy(to + n - sizeof last, &last, sizeof last);
}

// Copies the n bytes at `from` to `to`: the stretches between entities are a few bytes long,
// copied here in words without a call.
void copy_short(char* to, const char* from, std::size_t n)
{
    if (n >= 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        copy_two_words<std::uint64_t>(to, from, n);
    } else if (n >= 4) {
        copy_two_words<std::uint32_t>(to, from, n);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            to[i] = from[i];
    }
}

// Writes the code point as UTF-8 at `to`: the number of bytes written, one to four.
std::size_t put_utf8(char* to, long code)
{
    if (code < 0x80) {
        to[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        to[0] = static_cast<char>(0xC0 | (code >> 6));
        to[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        to[0] = static_cast<char>(0xE0 | (code >> 12));
        to[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        to[2] = static_cast<char>(0x80 | (code & 0x3F));
        return 3;
    }
    to[0] = static_cast<char>(0xF0 | (code >> 18));
    to[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    to[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    to[3] = static_cast<char>(0x80 | (code & 0x3F));
    return 4;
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

std::uint64_t TranslationTable::name_word(const char* name, std::size_t n)
{
    std::uint64_t word = 0;
    if (n <= sizeof word)
        for (std::size_t i = 0; i < n; ++i)
            word |= std::uint64_t(static_cast<unsigned char>(name[i])) << (8 * i);
    return word;
}

const std::string* TranslationTable::few_replacement(std::string_view name,
                                                     std::uint64_t word) const
{
    // Names of entities are a few bytes long: compared here in a word, or byte by byte, without
    // a call.
    const std::size_t n = name.size();
    for (const FewEntry& entry : few) {
        if (entry.name.size() != n)
            continue;
        if (n <= sizeof word) {
            if (entry.word == word)
                return &entry.replacement;
            continue;
        }
        std::size_t i = 0;
        while (i < n && entry.name[i] == name[i])
            ++i;
        if (i == n)
            return &entry.replacement;
    }
    return nullptr;
}

const char* TranslationTable::translate(std::string_view name) const
{
    if (!many) {
        const std::string* replacement = few_replacement(name, name_word(name.data(), name.size()));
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
            few.push_back({name, text, name_word(name, std::strlen(name))});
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
        std::erase_if(few, [name](const FewEntry& entry) { return entry.name == name; });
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
    const char* amp = find_byte(p, end, '&');
    if (!amp) {
        out.append(p, text.size());
        return;
    }
    // Written in place rather than appended piece by piece: past `at`, out keeps room for the
    // rest of the text as it stands. A reference's UTF-8 is shorter than the reference, an "&"
    // left as it is takes its own byte, and a replacement longer than its entity makes its
    // room first; what is left over is cut off at the end.
    std::size_t at = out.size();
    out.resize(at + text.size());
    // The ";" after the last "&" seen: a text of many "&" before one far ";" is still scanned
    // once.
    const char* semicolon = nullptr;
    while (amp) {
        if (!semicolon || semicolon < amp)
            semicolon = find_byte(amp + 1, end, ';');
        if (!semicolon)
            break;
        copy_short(out.data() + at, p, std::size_t(amp - p));
        at += std::size_t(amp - p);
        const char* name = amp + 1;
        const std::size_t n = std::size_t(semicolon - name);
        const long code = reference_code(name, n);
        if (code >= 0) {
            at += put_utf8(out.data() + at, code);
            p = semicolon + 1;
            amp = find_byte(p, end, '&');
            continue;
        }
        // A table of few names, as the five of XML, is searched here, and the replacement
        // copied with the length it has.
        const char* replacement = nullptr;
        std::size_t size = 0;
        if (n > table.longest) {
            // No name of the table.
        } else if (!table.many) {
            // The name's word loaded at once where eight bytes lie before the text's end.
            std::uint64_t word;
            if (n <= sizeof word && end - name >= std::ptrdiff_t(sizeof word)) {
                std::memcpy(&word, name, sizeof word);
                if (n < sizeof word)
                    word &= (std::uint64_t(1) << (8 * n)) - 1;
            } else {
                word = TranslationTable::name_word(name, n);
            }
            if (const std::string* listed =
                    table.few_replacement(std::string_view(name, n), word)) {
                replacement = listed->data();
                size = listed->size();
            }
        } else if ((replacement = table.translate(std::string_view(name, n)))) {
            size = std::strlen(replacement);
        }
        if (replacement) {
            if (size > n + 2)
                out.resize(out.size() + (size - (n + 2)));
            // Most replacements are one byte, as the five of XML.
            if (size == 1)
                out[at] = *replacement;
            else
                std::memcpy(out.data() + at, replacement, size);
            at += size;
            p = semicolon + 1;
        } else {
            // Not an entity: the "&" stays, and scanning goes on right after it, so that an
            // entity further on ("R&D &lt; x") is still found.
            out[at++] = '&';
            p = amp + 1;
        }
        amp = find_byte(p, end, '&');
    }
    copy_short(out.data() + at, p, std::size_t(end - p));
    at += std::size_t(end - p);
    out.resize(at);
}
