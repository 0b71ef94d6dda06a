#pragma once

#include <kesto/Avl.h>
#include <kesto/sString.h>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A map from entity name to replacement text, for the entities (an ampersand, a name and a
// semicolon) in attribute text. Names compare byte-wise: case matters. It can be read from and
// written to a translations file of its own:
//   <translations>
//     <translation>
//       <from>name</from>
//       <to>replacement</to>
//     </translation>
//   </translations>
// with name and replacement written in the escapes of attribute values.
class TranslationTable
{
public:
    TranslationTable() = default;
    TranslationTable(const TranslationTable&) = default;
    TranslationTable& operator=(const TranslationTable&) = default;
    ~TranslationTable() = default;

    // Removes all entries.
    void empty()
    {
        entries.empty();
        longest = 0;
        few.clear();
        many = false;
    }
    // The replacement of the name; null when the name is not in the table.
    const char* translate(const char* name) const;
    // The same for the name the view holds.
    const char* translate(std::string_view name) const;
    // Inserts the pair; a name already present keeps its old replacement. Returns 0.
    int add(const char* name, const char* replacement);
    // Removes the name's entry when present. Returns 0.
    int remove(const char* name);
    int getSize() const { return entries.size(); }
    // No name in the table is longer (in bytes); texts longer than this are no names of it.
    std::size_t get_longest_name() const { return longest; }

    // Reads a translations file into the table: the number of entries added, or -1 when the file
    // could not be read whole (the entries read before stay added).
    int read(std::istream& in);
    // Writes the table as a translations file, the entries in name order.
    void write(std::ostream& out) const;

private:
    friend void translate_into(std::string& out, std::string_view text,
                               const TranslationTable& table);

    Avl<sString, sString> entries;
    std::size_t longest = 0; // bytes of the longest name added since the last empty()
    // The entries again while there are few of them (as the five of XML): a lookup then
    // compares a few names instead of walking the map. Emptied for good (until empty()) when
    // there come more.
    static constexpr std::size_t most_few = 8;
    struct FewEntry
    {
        std::string name;
        std::string replacement;
        // A name of up to eight bytes as one word (see name_word), so that it is compared in
        // one step.
        std::uint64_t word;
    };
    std::vector<FewEntry> few;
    bool many = false;
    // The bytes of a name of up to eight bytes in one word, the first byte lowest, zeros after
    // the name; 0 for a longer name.
    static std::uint64_t name_word(const char* name, std::size_t n);
    // The replacement of the name among the few entries; null when none has that name. `word`
    // is the name's name_word.
    const std::string* few_replacement(std::string_view name, std::uint64_t word) const;
};

// The receiver's name for the table.
using XMLTranslationTable = TranslationTable;

// The text with its entities replaced, in one pass from the start: "&name;" by the table's
// replacement, and the character references "&#N;" and "&#xH;" (decimal and hexadecimal code
// points, written as UTF-8) whatever the table holds. An unknown or malformed entity, and an
// "&" without a later ";", stay as they are. A null text gives the empty text.
std::string translate(const char* text, const TranslationTable& table);
// The same, appended to out: a caller that translates many texts keeps one buffer's room.
void translate_into(std::string& out, const char* text, const TranslationTable& table);
// The same for the bytes the view holds, which need not end with a NUL.
void translate_into(std::string& out, std::string_view text, const TranslationTable& table);
