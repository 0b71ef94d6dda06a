#pragma once

#include <cstddef>
#include <memory>

class cStringTable;

// A text of the string table, loaded for use on the spot:
//     MessageText(cResString(1374));
// It comes from the language module of the user-interface language when one is loaded and holds
// the id, else from the program's own table; an id in neither gives "". A text is cut to at most
// 499 bytes, back to the start of a character, so the buffer always holds valid UTF-8.
class cResString
{
public:
    static constexpr std::size_t buffer_size = 500;

    explicit cResString(unsigned id);

    const char* get_text() const { return text; }
    operator const char*() const { return text; }

    // Makes `module` the language module that texts come from first (start-up loads it once);
    // null unloads it.
    static void set_language_module(std::shared_ptr<const cStringTable> module);
    static std::shared_ptr<const cStringTable> language_module();
    // Puts `table` in place of the program's own table, for tests; null restores the own one.
    static void set_program_table(std::shared_ptr<const cStringTable> table);

private:
    char text[buffer_size] = {};
};
