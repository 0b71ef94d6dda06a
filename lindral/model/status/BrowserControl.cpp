#include <model/status/BrowserControl.h>

#include <model/status/UserNotice.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <string>

namespace {

constexpr const char* least_browser_version = "4.71.1008.3";

} // namespace

Service<bool>& browser_usable()
{
    static Service<bool> usable(false);
    return usable;
}

void ReportBrowserTooOld()
{
    // The version goes in as text, never through the string as a format.
    std::string text = cResString(string_ids::BrowserTooOld).get_text();
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, least_browser_version);
    show_notice(text);
}
