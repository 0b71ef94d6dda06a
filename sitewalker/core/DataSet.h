#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a data-set block of the portal names: a table, its key fields and how many records it
// holds. The portal sends it as length-prefixed items (table, field count, the field names,
// record count); the linking server takes it as a tagged text.
class TableRecord
{
public:
    void Clear();
    // Clears, then reads the length-prefixed form at the start of `text`; answers the characters
    // it took. -1 (and a cleared record) when the form is broken: an item runs past the text, the
    // field count is negative or out of 16 bits, or the text ends before the fields it counts,
    // so that a count the server sent never sizes more than the items it sent.
    [[nodiscard]] long ReadFrom(std::string_view text);
    // "<TABLE>name</TABLE><KEY><FIELD>f</FIELD>...</KEY><NUM_REC>n</NUM_REC>", nothing else.
    std::string ToTaggedText() const;

    std::int16_t field_count = 0;
    std::vector<std::optional<std::string>> key_fields;
    std::optional<std::string> table;
    std::int32_t record_count = 0;
};

// The key values of a data-set block: a count, then that many values (a value may be null).
class ValueList
{
public:
    // Values this long no longer fit the four hexadecimal digits of their header.
    static constexpr std::size_t value_limit = 0x10000;

    void Clear();
    // As TableRecord::ReadFrom: the count, then that many values; -1 for a broken form.
    [[nodiscard]] long ReadFrom(std::string_view text);
    // For every value: its length as four upper-case hexadecimal digits, its characters, a
    // blank. None when a value reaches value_limit: its header would name another length.
    std::optional<std::string> ToHeadedText() const;

    std::int32_t count = 0;
    std::vector<std::optional<std::string>> values;
};

// The leading decimal value of an item, with an optional sign, as the portal's numbers are read:
// 0 when there are no digits, held at the 32-bit bounds beyond them.
std::int64_t LeadingDecimal(std::string_view text);
