#pragma once

#include <platform/Service.h>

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

    // The language module that texts come from first; null for none. Start-up installs it once,
    // before other threads load texts.
    static Service<std::shared_ptr<const cStringTable>>& language_module();
    // A table in place of the program's own one, for tests; null keeps the own one.
    static Service<std::shared_ptr<const cStringTable>>& program_table();

private:
    char text[buffer_size] = {};
};
