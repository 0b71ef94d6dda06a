#include "cResString.h"

#include "cStringTable.h"

#include <cstring>
#include <string>

namespace {

// How many of the first `limit` bytes of `text` to keep so that no character is cut in two.
std::size_t cut_at_character(const std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return text.size();
    std::size_t end = limit;
    // Step back over the continuation bytes (10xxxxxx) of the character that would be split;
    // a character has at most three of them.
    while (end + 3 > limit && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

} // namespace

cResString::cResString(unsigned id)
{
    // Copies: the search thread loads texts too, and a copy keeps its table alive.
    const std::shared_ptr<const cStringTable> module = language_module().get();
    const std::shared_ptr<const cStringTable> program = program_table().get();
    const std::string* found = module ? module->find(id) : nullptr;
    // A module that lacks the id must not leave a blank caption or message: use our own text.
    if (!found)
        found = program ? program->find(id) : cStringTable::program().find(id);
    if (!found)
        return;
    const std::size_t length = cut_at_character(*found, buffer_size - 1);
    std::memcpy(text, found->data(), length);
    text[length] = '\0';
}

Service<std::shared_ptr<const cStringTable>>& cResString::language_module()
{
    static Service<std::shared_ptr<const cStringTable>> module;
    return module;
}

Service<std::shared_ptr<const cStringTable>>& cResString::program_table()
{
    static Service<std::shared_ptr<const cStringTable>> table;
    return table;
}
