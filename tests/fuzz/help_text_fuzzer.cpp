// Feeds arbitrary bytes to the help page writer: the input is an object's title and its icon's
// location, each ending at a NUL, then a help file of the back end in the tagged text format, read
// with the tagged reader as the web browser frame reads it.
//
// Whatever the title, the location and the help lines hold, the page holds no markup but the
// writer's own: every "<" opens one of its tags, and the attributes of a tag end at its first ">".
// A page that was begun is ended.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <panes/TaggedRepHelpReceiver.h>

#include <kesto/TaggedFileReader.h>

#include "FuzzKit.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using fuzz::check;
using fuzz::take_text;

// The writer's tags: those without attributes whole, those with them up to their first blank.
constexpr std::string_view plain_tags[] = {
    "<html>", "<head>", "<title>", "</title>", "</head>", "<p>", "</p>", "<h1>", "</h1>",
    "<br>", "<hr>", "<h3>", "</h3>", "</BODY>", "</HTML>"};
constexpr std::string_view attribute_tags[] = {"<meta ", "<body ", "<img "};

void check_markup(std::string_view html)
{
    for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
        const std::string_view rest = html.substr(at);
        bool known = false;
        for (const std::string_view tag : plain_tags)
            known = known || rest.substr(0, tag.size()) == tag;
        for (const std::string_view tag : attribute_tags) {
            if (rest.substr(0, tag.size()) != tag)
                continue;
            const std::size_t end = rest.find('>');
            check(end != std::string_view::npos, "a tag of the page is not closed");
            const std::string_view attributes = rest.substr(0, end);
            check(attributes.find('<', 1) == std::string_view::npos, "markup inside a tag");
            // Values are quoted and hold no quote of their own.
            std::size_t quotes = 0;
            for (const char c : attributes)
                quotes += c == '"';
            check(quotes % 2 == 0, "a quote of a value ends it early");
            known = true;
        }
        check(known, "the page holds markup the writer did not write");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string title = take_text(input);
    const std::string bitmap = take_text(input);

    TaggedRepHelpReceiver receiver(title, bitmap);
    std::istringstream in{std::string(input)};
    TaggedFileReader reader(&receiver);
    static_cast<void>(reader.read(in));
    const std::string html = receiver.get_html();
    check_markup(html);
    if (!html.empty())
        check(html.rfind("<html>", 0) == 0 && html.size() >= 14 &&
                  html.compare(html.size() - 14, 14, "</BODY></HTML>") == 0,
              "a page begun is not ended");

    // The printed text, read without title and bitmap, takes the same lines.
    TaggedRepHelpReceiver printed("", "");
    std::istringstream again{std::string(input)};
    TaggedFileReader second(&printed);
    static_cast<void>(second.read(again));
    check(printed.get_plain_text() == receiver.get_plain_text(),
          "the printed text depends on the title");
    return 0;
}
