#pragma once

#include <platform/Service.h>

#include <cassert>
#include <cstddef>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

// The diagnostic log: technical faults that the user need not act on go, one numbered entry each,
// to lxError.log in the "log" place. After every entry the file is cut back to its last
// LogFileLimit bytes. Nobody inside the program reads the file; it is for support.
//
// Safe from any thread and from several processes at once: entries never interleave, and the cut
// replaces the file by rename, so a process that dies meanwhile leaves the log whole.

inline constexpr std::size_t LogFileLimit = 102400;
inline constexpr int LogErrorCount = 35; // codes 1..35
inline constexpr const char* LogFileName = "lxError.log";

namespace logerror_detail {
inline std::string_view param_text(const char* text)
{
    return text ? text : "";
}
inline std::string_view param_text(std::string_view text)
{
    return text;
}
void log_error(int code, std::initializer_list<std::string_view> params);
} // namespace logerror_detail

// Appends entry `code` (1..35) with `count` parameter texts (C strings or std::strings) after it.
// Never fails loudly: an entry that cannot be written is dropped. A code outside 1..35 writes an
// entry with an empty text.
template <class... Params> void LogError(int code, int count, const Params&... params)
{
    assert(count == int(sizeof...(Params)) && "count names the parameter texts that follow");
    logerror_detail::log_error(code, {logerror_detail::param_text(params)...});
}

// The fixed text of `code`, its number included; "" outside 1..35.
const char* ErrorText(int code);

// A back-end call text, Name("arg",...,"arg"), with the trailing blanks of every argument
// removed. Output arguments go out as thousands of blanks; logged whole, a single failed call
// would push every other entry out of the log. The log applies it to the call text that entries
// 7 and 10 carry as their second parameter, and cuts each parameter of those entries after
// 1024 bytes ("..." marks the cut).
std::string TrimCallText(std::string_view call_text);

// Seams for tests; an empty function keeps the default. Installed while no other thread logs
// (a test's set-up); entries of any thread then read them.
// The folder of the log: by default the "log" place. An empty folder means "no log".
Service<std::function<std::string()>>& log_folder_source();
// The local time stamped on an entry: by default the system clock.
Service<std::function<std::tm()>>& log_clock();
// Runs during a cut, once the kept tail is safe in the temporary file and before that file
// replaces the log, so that a test can stop the process at the worst moment.
Service<std::function<void()>>& log_trim_hook();
