/*
 * Builds the quoted arguments of back-end call texts, keeps texts in files found through a
 * key-to-path map, and starts sessions through the host's link. The append methods extend a call
 * text in place; the cache methods share the map, which holds only paths while the contents stay
 * on disk.
 */
#include <backend/lxLink.h>

#include <backend/TevoLink.h>
#include <backend/lxLinkHost.h>
#include <model/status/StatusPanes.h>
#include <model/text/StringIds.h>

#include <platform/Files.h>

#include <cctype>

namespace {

bool is_space(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

void trim_right(std::string& text)
{
    while (!text.empty() && is_space(text.back()))
        text.pop_back();
}

} // namespace

// Quoting doubles each quote, so a"b becomes a""b. Without it, trailing blanks go whatever `trim`
// says, and a quote that follows another is dropped, so three in a row shrink to one.
std::string lxLink::quote_argument(const std::string& text, bool quote, bool trim)
{
    std::string in = text;
    std::string out;
    if (quote) {
        // Blank outputs are marked when the call is built (append_output_argument), so a text
        // that starts with blanks is quoted like any other.
        if (trim)
            trim_right(in);
        for (char c : in) {
            out += c;
            if (c == '"')
                out += '"';
        }
        return out;
    }
    trim_right(in);
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '"' && i > 0 && in[i - 1] == '"')
            continue;
        out += in[i];
    }
    return out;
}

std::string lxLink::append_blanks(const std::string& text, int n)
{
    return text + blanks(n);
}

std::string lxLink::blanks(int n)
{
    return std::string(n > 0 ? std::size_t(n) : 0, ' ');
}

bool lxLink::append_text_argument(std::string& call, const std::string& text)
{
    // Checked before anything is appended, so a false return leaves the call text unchanged.
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return false;
    }
    call += '"';
    call += quote_argument(text, true, false);
    call += '"';
    return true;
}

void lxLink::append_output_argument(std::string& call, int n)
{
    call += '"';
    call += blanks(n);
    call += '"';
}

// An unknown key and an empty stored path both give an empty text, as does a vanished file when
// the path is wanted.
std::string lxLink::find_cached(const std::string& key, bool want_path)
{
    const auto found = cache.find(key);
    if (found == cache.end() || found->second.empty())
        return {};
    if (want_path)
        return FileExists(found->second) ? found->second : std::string();
    return ReadFileToString(found->second);
}

bool lxLink::store_cached(const std::string& key, const std::string& path,
                          const std::string& content)
{
    // A failed write leaves the map as it was; empty content skips the write and only records the
    // path.
    if (!content.empty() && !WriteStringToFile(content, path))
        return false;
    cache[key] = path;
    return true;
}

std::string lxLink::cache_file_path(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return {};
    const std::string safe = SafeFileName(name);
    return folder.back() == '/' ? folder + safe : folder + "/" + safe;
}

void lxLink::start_application(const std::string& session, const std::string& arguments,
                               const std::string& mode)
{
    SetStatusPaneTextId(status_pane::message, string_ids::StartingApplication);
    int number = 0;
    // Takes leading digits only: "12a" gives 12, "a" gives 0. The bound stops at nine digits, at
    // most 999999999, so the int cannot overflow.
    for (std::size_t i = 0; i < mode.size() && std::isdigit(static_cast<unsigned char>(mode[i])) &&
                            number < 100000000;
         ++i)
        number = number * 10 + (mode[i] - '0');
    if (host && host->connect_back_end()) {
        if (TevoLink* link = host->get_tevo_link())
            link->start_session(session, number, arguments);
    }
    SetStatusPaneTextId(status_pane::message, string_ids::Ready);
}
