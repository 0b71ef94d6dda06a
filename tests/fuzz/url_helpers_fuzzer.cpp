// Feeds arbitrary bytes to the navigator control's URL and parameter text rules. The input is a
// key and a value, each ending at a NUL, then a URL or parameter text as the portal sends it.
//
// Encoding: every byte that PercentEncode writes is a kept character or "%XX", and decoding it
// gives the text back (where the text holds no "%XX" of its own, which encoding keeps as it is).
// Decoding into a short buffer gives the start of the whole decoding, or -1 when cut. Items: a
// key set reads back with its value, a key that was absent and is set and removed again leaves
// the text as it was, and a split at the query joins back to the URL. Credentials, passwords
// and colours are read as the control reads them.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <sitewalker/core/UrlHelpers.h>

#include "FuzzKit.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using fuzz::check;
using fuzz::take_text;

bool is_hex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool holds_escape(std::string_view text)
{
    for (std::size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == '%' && is_hex(text[i + 1]) && is_hex(text[i + 2]))
            return true;
    return false;
}

void check_encoding(std::string_view text)
{
    const std::string encoded = PercentEncode(text);
    static constexpr std::string_view kept = "$-_.+:/%|&*?<[]();";
    for (const char c : encoded) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                           (c >= 'A' && c <= 'Z') || kept.find(c) != std::string_view::npos;
        check(plain, "encoding left a byte that is not kept");
    }
    std::string decoded;
    const int length = PercentDecode(encoded, decoded, encoded.size() + 1);
    check(length == static_cast<int>(decoded.size()), "the decoded length is not the text's");
    if (!holds_escape(text))
        check(decoded == text, "decoding the encoding does not give the text");

    // A short buffer: the start of the whole decoding, or the whole when it fits.
    std::string whole;
    check(PercentDecode(text, whole, text.size() + 1) == static_cast<int>(whole.size()),
          "a buffer as long as the text is too short");
    const std::size_t capacity = text.size() / 2;
    std::string cut;
    const int cut_length = PercentDecode(text, cut, capacity);
    if (capacity == 0) {
        check(cut_length == -1 && cut.empty(), "a buffer of nothing took something");
    } else {
        check(cut.size() <= capacity - 1, "the decoding overran its buffer");
        check(whole.compare(0, cut.size(), cut) == 0, "a cut decoding is not the start of the whole");
        check(cut_length == -1 ? cut.size() < whole.size() : cut == whole,
              "a cut decoding reports another length");
    }
}

void check_items(const std::string& text, const std::string& key, const std::string& value)
{
    if (key.empty() || key.find_first_of("&=?") != std::string::npos ||
        value.find('&') != std::string::npos)
        return;
    std::string removed = text;
    RemoveQueryParam(removed, key);
    const bool absent = removed == text;

    std::string set = text;
    SetQueryParam(set, key, value);
    std::string read;
    check(GetQueryParam(set, key, read) && read == value, "a set item does not read back");
    if (absent) {
        RemoveQueryParam(set, key);
        check(set == text, "setting and removing an absent item changed the text");
    }
    std::string number = text;
    SetQueryParamNumber(number, key, -2147483647L - 1);
    check(GetQueryParam(number, key, read) && read == "-2147483648", "a number does not read back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string key = take_text(input);
    const std::string value = take_text(input);
    const std::string text(input);

    check_encoding(text);
    check_items(text, key, value);
    (void)PrepareUrlText(text);

    std::string url = text;
    std::string query = "untouched";
    if (SplitAtQuery(url, query))
        check(url + '?' + query == text && url.find('?') == std::string::npos,
              "a split URL does not join back");
    else
        check(url == text && query == "untouched", "a URL without a query was changed");

    std::string with_credentials = text;
    SetUrlCredentials(with_credentials, key, value);
    UnscrambleUrlPassword(with_credentials);
    SetUrlCredentials(with_credentials, "", "");
    std::string unscrambled = text;
    UnscrambleUrlPassword(unscrambled);

    const long colour = ParseColour(key);
    if (colour >= 0) {
        check(colour <= 0xffffff, "a colour beyond 24 bits");
        char again[8];
        std::snprintf(again, sizeof again, "#%02lx%02lx%02lx", colour & 0xff, colour >> 8 & 0xff,
                      colour >> 16);
        check(ParseColour(again) == colour, "a colour written out reads as another");
    }
    return 0;
}
