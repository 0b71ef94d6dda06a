/*
 * Holds the state of a block-wise fetch and turns it into "&"-joined pairs and back. Reading runs
 * GetQueryValue over the whole text once per key, so the order of the pairs does not matter. Both
 * writing methods share write_pairs, which collects the pairs in a CMemBuffer. Values are not
 * escaped in either direction.
 */
#include "CursorDescriptor.h"

#include "DataSet.h"

#include <platform/AsciiText.h>

#include <algorithm>


namespace {

constexpr std::string_view prefix = "CRLTN";

std::string text_of(const CMemBuffer& buffer)
{
    return buffer.GetData() ? std::string(buffer.GetData(), std::size_t(buffer.GetLength()))
                            : std::string();
}

void assign(CMemBuffer& buffer, std::string_view text)
{
    buffer.Assign(text.data(), static_cast<std::int32_t>(text.size()));
}

bool is_true(const std::string& value)
{
    return ascii_equal_ignoring_case(value, "TRUE");
}

// LeadingDecimal stays within 32 bits, so the cast loses nothing; "12abc" gives 12 and an empty
// value 0.
std::int32_t number_of(const std::string& value)
{
    return static_cast<std::int32_t>(LeadingDecimal(value));
}

void append_pair(CMemBuffer& out, std::string_view key, const std::string& value)
{
    std::string pair;
    // The length of `out` tells whether a pair stands before this one, so the first gets no "&".
    if (out.GetLength() > 0)
        pair += '&';
    pair.append(prefix).append(".").append(key).append("=").append(value);
    out.Append(pair.data(), static_cast<std::int32_t>(pair.size()));
}

} // namespace

void CursorDescriptor::Reset()
{
    use_cache = false;
    block_size = 0;
    // -1 stands for no position here, but ReadText sets 0 when the key is not found.
    current_position = -1;
    query_number = -1;
    query_statement.Assign("", 0);
    component_id.Assign("", 0);
}

void CursorDescriptor::SetQueryStatement(const char* text)
{
    if (text)
        assign(query_statement, text);
}

void CursorDescriptor::SetComponentId(const char* text)
{
    if (text)
        assign(component_id, text);
}

std::string CursorDescriptor::GetQueryStatement() const
{
    return text_of(query_statement);
}

std::string CursorDescriptor::GetComponentId() const
{
    return text_of(component_id);
}

std::string CursorDescriptor::GetQueryValue(std::string_view text, std::string_view key,
                                            std::size_t maximum)
{
    std::string wanted(prefix);
    wanted.append(".").append(key);
    // The position moves from one pair's start to the next, and the first match wins over later
    // duplicates. With key "BlockSize" in "CRLTN.UseCache=TRUE&CRLTN.BlockSize=20", the first pair
    // fails, `at` becomes 20, the "=" is found at 35 and the value "20" starts at 36.
    for (std::size_t at = 0; at + wanted.size() <= text.size();) {
        const bool boundary = at == 0 || text[at - 1] == '&';
        // The last condition keeps the read of `behind` inside the text when the key ends it.
        if (boundary && ascii_equal_ignoring_case(text.substr(at, wanted.size()), wanted) &&
            at + wanted.size() < text.size()) {
            const char behind = text[at + wanted.size()];
            // Without this test a key would also match longer ones that begin with it, as "Query"
            // would match "QueryNumber".
            if (behind == '=' || behind == '.' || behind == ' ') {
                const std::size_t start = at + wanted.size() + 1;
                std::size_t end = text.find('&', start);
                if (end == std::string_view::npos)
                    end = text.size();
                return std::string(text.substr(start, std::min(end - start, maximum)));
            }
        }
        const std::size_t next = text.find('&', at);
        if (next == std::string_view::npos)
            break;
        at = next + 1;
    }
    return {};
}

// Overwrites all the fields it reads, also those whose key is missing, and leaves the component id
// as it was.
void CursorDescriptor::ReadText(std::string_view text)
{
    block_size = number_of(GetQueryValue(text, "BlockSize"));
    use_cache = is_true(GetQueryValue(text, "UseCache"));
    use_hdq = is_true(GetQueryValue(text, "UseHDQ"));
    current_position = number_of(GetQueryValue(text, "CurrentPosition"));
    query_number = number_of(GetQueryValue(text, "QueryNumber"));
    assign(query_statement, GetQueryValue(text, "QueryStatement"));
}

bool CursorDescriptor::ReadTextWithComponent(std::string_view text)
{
    ReadText(text);
    assign(component_id, GetQueryValue(text, "CMPID"));
    return true;
}

// Both text forms come from here, so their first six pairs cannot drift apart.
void CursorDescriptor::write_pairs(CMemBuffer& out, bool with_component) const
{
    append_pair(out, "UseCache", use_cache ? "TRUE" : "FALSE");
    append_pair(out, "QueryNumber", std::to_string(query_number));
    append_pair(out, "UseHDQ", use_hdq ? "TRUE" : "FALSE");
    append_pair(out, "QueryStatement", text_of(query_statement));
    append_pair(out, "CurrentPosition", std::to_string(current_position));
    append_pair(out, "BlockSize", std::to_string(block_size));
    if (with_component)
        append_pair(out, "CMPID", text_of(component_id));
}

std::string CursorDescriptor::WriteText() const
{
    CMemBuffer out;
    write_pairs(out, false);
    return text_of(out);
}

std::string CursorDescriptor::WriteTextWithComponent() const
{
    CMemBuffer out;
    write_pairs(out, true);
    return text_of(out);
}
