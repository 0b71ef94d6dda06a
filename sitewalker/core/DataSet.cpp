/*
 * Reads the portal's data-set blocks from length-prefixed items and writes them out as text for
 * the linking server. TableRecord and ValueList both pull their items through ItemReader, which
 * adds number reading and counted reading to CountedStringReader. A read either fills the whole
 * object or leaves it cleared with -1 as the answer.
 */
#include "DataSet.h"

#include "MemBuffer.h"

#include <cstdio>
#include <limits>

std::int64_t LeadingDecimal(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    std::int64_t value = 0;
    // One more than the largest 32-bit value, so that the lowest negative number can still be
    // told: "-2147483648" is kept, while "2147483648" becomes 2147483647.
    constexpr std::int64_t bound = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    // Digits beyond the bound are passed over without being added, so `value` cannot overflow its
    // 64 bits however long the item is.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        if (value < bound)
            value = value * 10 + (text[at] - '0');
    if (value > bound)
        value = bound;
    if (negative)
        return -value;
    return value > bound - 1 ? bound - 1 : value;
}

namespace {

// The items of one text in turn, also read as numbers.
struct ItemReader : CountedStringReader
{
    // A null item counts as 0. Callers look at `broken` afterwards, since the number alone does
    // not show a failed read.
    std::int64_t number() { return LeadingDecimal(next().value_or(std::string())); }
    // Reads `count` further items into `out`: false when the text ends first or an item is broken.
    bool items(std::int64_t count, std::vector<std::optional<std::string>>& out)
    {
        // The list grows one item at a time and nothing is reserved from `count`, so a huge count
        // costs no more than the items present.
        for (std::int64_t i = 0; i < count; ++i) {
            if (at_end())
                return false;
            out.push_back(next());
            if (broken)
                return false;
        }
        return true;
    }
};

} // namespace

void TableRecord::Clear()
{
    field_count = 0;
    key_fields.clear();
    table.reset();
    record_count = 0;
}

long TableRecord::ReadFrom(std::string_view text)
{
    Clear();
    ItemReader reader{{text}};
    table = reader.next();
    const std::int64_t fields = reader.number();
    // The range is checked before the fields are read, which also makes the later cast to 16 bits
    // exact.
    if (reader.broken || fields < 0 || fields > std::numeric_limits<std::int16_t>::max() ||
        !reader.items(fields, key_fields)) {
        Clear();
        return -1;
    }
    field_count = static_cast<std::int16_t>(fields);
    record_count = static_cast<std::int32_t>(reader.number());
    if (reader.broken) {
        Clear();
        return -1;
    }
    return reader.taken;
}

std::string TableRecord::ToTaggedText() const
{
    std::string text = "<TABLE>" + table.value_or(std::string()) + "</TABLE><KEY>";
    for (const auto& field : key_fields)
        text += "<FIELD>" + field.value_or(std::string()) + "</FIELD>";
    text += "</KEY><NUM_REC>" + std::to_string(record_count) + "</NUM_REC>";
    return text;
}

void ValueList::Clear()
{
    count = 0;
    values.clear();
}

long ValueList::ReadFrom(std::string_view text)
{
    Clear();
    ItemReader reader{{text}};
    const std::int64_t wanted = reader.number();
    if (reader.broken || wanted < 0 || !reader.items(wanted, values)) {
        Clear();
        return -1;
    }
    count = static_cast<std::int32_t>(wanted);
    return reader.taken;
}

// "abc" gives "0003abc " and a null value "0000 ", the same as an empty one.
std::optional<std::string> ValueList::ToHeadedText() const
{
    std::string text;
    for (const auto& value : values) {
        const std::size_t length = value ? value->size() : 0;
        // Below the limit the header is exactly four digits, which fits the eight characters of
        // `header`.
        if (length >= value_limit)
            return std::nullopt;
        char header[8];
        std::snprintf(header, sizeof header, "%04X", static_cast<unsigned>(length));
        text += header;
        if (value)
            text += *value;
        text += ' ';
    }
    return text;
}
