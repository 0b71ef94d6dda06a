#pragma once

// Server action blocks as the portal writes them, for the tests of the actions, the linking and
// the control's download path.
#include <sitewalker/core/MemBuffer.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace blocks {

// Items one after the other, in the length-prefixed form.
inline std::string items(std::initializer_list<std::string_view> list)
{
    std::string text;
    for (std::string_view item : list)
        AppendCountedString(text, item);
    return text;
}

inline std::string notify(std::initializer_list<std::string_view> list)
{
    return "<START_NSNOTIFY>" + items(list) + "<END_NSNOTIFY>";
}

inline constexpr const char* weft = "94A37A53-B527-11D2-B913-00105AAFE402";

// A query: start ORD with a=1 in mode 2 through the linking server `app` (data class `data`).
inline std::string query(std::string_view app = weft, std::string_view data = weft)
{
    return notify({"ORD", "2", "1", "a=1", "1", app, "u1", "pw", data});
}

inline std::string table_record()
{
    return items({"ORDERS", "2", "ORDNO", "POS", "12"});
}

inline std::string value_list()
{
    return items({"2", "abc", ""});
}

// Data: the table record and value list above, for ORD in mode 2.
inline std::string data(std::string_view app = weft, std::string_view data_class = weft)
{
    return notify(
        {"ORD", "2", "2", table_record(), value_list(), "1", app, "u1", "pw", data_class});
}

// A message for the control itself.
inline std::string message(std::string_view text = "Hello")
{
    return notify({"ORD", "2", "Z", text, "3"});
}

inline std::string redirect(std::string_view url, char type = '\x01')
{
    return "<START_NSREDIRECT>" + items({url, std::string_view(&type, 1)}) + "<END_NSREDIRECT>";
}

} // namespace blocks
