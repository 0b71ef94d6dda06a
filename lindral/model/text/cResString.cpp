#include "cResString.h"

#include "cStringTable.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {

// Start-up sets the module once; the search thread may load texts meanwhile, hence the lock.
struct Tables
{
    std::mutex lock;
    std::shared_ptr<const cStringTable> language_module;
    std::shared_ptr<const cStringTable> program_override;
};

Tables& tables()
{
    static Tables t;
    return t;
}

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
    std::shared_ptr<const cStringTable> module;
    std::shared_ptr<const cStringTable> program;
    {
        std::lock_guard guard(tables().lock);
        module = tables().language_module;
        program = tables().program_override;
    }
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

void cResString::set_language_module(std::shared_ptr<const cStringTable> module)
{
    std::lock_guard guard(tables().lock);
    tables().language_module = std::move(module);
}

std::shared_ptr<const cStringTable> cResString::language_module()
{
    std::lock_guard guard(tables().lock);
    return tables().language_module;
}

void cResString::set_program_table(std::shared_ptr<const cStringTable> table)
{
    std::lock_guard guard(tables().lock);
    tables().program_override = std::move(table);
}
