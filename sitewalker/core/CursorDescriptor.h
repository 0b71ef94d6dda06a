#pragma once

#include "MemBuffer.h"

#include <cstdint>
#include <string>
#include <string_view>

// The state of a data fetch in blocks, as it travels between the portal server, the control
// and the linking server: pairs "CRLTN.<key>=<value>" joined by "&" (UseCache, QueryNumber,
// UseHDQ, QueryStatement, CurrentPosition, BlockSize and, in the full form, CMPID). The query
// statement is written as it stands, so one that holds "&" comes back cut there.
class CursorDescriptor
{
public:
    // The longest value read for one key.
    static constexpr std::size_t value_limit = 1024;

    CursorDescriptor() { Reset(); }
    CursorDescriptor(const CursorDescriptor&) = delete;
    CursorDescriptor& operator=(const CursorDescriptor&) = delete;

    // Back to no query and no position; the HDQ flag stays.
    void Reset();

    void SetUseCache(bool on) { use_cache = on; }
    bool GetUseCache() const { return use_cache; }
    void SetUseHDQ(bool on) { use_hdq = on; }
    bool GetUseHDQ() const { return use_hdq; }
    void SetBlockSize(std::int32_t n) { block_size = n; }
    std::int32_t GetBlockSize() const { return block_size; }
    void SetCurrentPosition(std::int32_t n) { current_position = n; }
    std::int32_t GetCurrentPosition() const { return current_position; }
    void SetQueryNumber(std::int32_t n) { query_number = n; }
    std::int32_t GetQueryNumber() const { return query_number; }
    // Copies the text; null changes nothing.
    void SetQueryStatement(const char* text);
    void SetComponentId(const char* text);
    std::string GetQueryStatement() const;
    std::string GetComponentId() const;

    // Reads the fields but the component id from a text form; keys not found read empty.
    void ReadText(std::string_view text);
    // The same, and the component id; true.
    bool ReadTextWithComponent(std::string_view text);
    // Pairs 1 to 6, and 1 to 7.
    std::string WriteText() const;
    std::string WriteTextWithComponent() const;

    // The value of CRLTN.<key> in `text`: found without regard to case at the text's start or
    // behind an "&", and only when "=", "." or a blank follows; up to the next "&", at most
    // `maximum` characters. Empty when not found.
    static std::string GetQueryValue(std::string_view text, std::string_view key,
                                     std::size_t maximum = value_limit);

private:
    void write_pairs(CMemBuffer& out, bool with_component) const;

    bool use_cache = false;
    bool use_hdq = false;
    std::int32_t block_size = 0;
    std::int32_t current_position = -1;
    std::int32_t query_number = -1;
    CMemBuffer query_statement;
    CMemBuffer component_id;
};
