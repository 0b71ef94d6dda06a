/*
 * Reads and edits URLs and KEY=VALUE parameter texts as plain strings, without a parsed form in
 * between. The getter, setter and remover of query items find their place with find_item and then
 * work on the offset it returns. The encoders differ in the punctuation they hand to
 * encode_keeping, and the credential functions agree through find_credentials on which part of a
 * URL is the login. No state is kept between calls. SetQueryParam writes a value as given, so a
 * caller whose value may hold "&" has to encode it first.
 */
#include "UrlHelpers.h"

#include "PasswordScrambler.h"

#include <platform/AsciiText.h>

#include <algorithm>
#include <cstdio>

namespace {

enum class ItemEnd { Value, ValueOrNone };

// Where the first item named `key` starts, or npos. With ItemEnd::Value the key must be
// followed by "="; with ValueOrNone also by "&" or the end (an item without a value).
std::size_t find_item(std::string_view text, std::string_view key, ItemEnd end)
{
    // Without this, an empty key would match wherever a "=" follows the start of the text, a "?"
    // or a "&".
    if (key.empty())
        return std::string_view::npos;
    // The search resumes one character on, so a hit inside a longer name is merely passed over:
    // for MODE in "XMODE=1&MODE=2" the hit at 1 fails the test on the character before it, and the
    // one at 8 is returned.
    for (std::size_t at = text.find(key); at != std::string_view::npos;
         at = text.find(key, at + 1)) {
        if (at > 0 && text[at - 1] != '?' && text[at - 1] != '&')
            continue;
        const std::size_t behind = at + key.size();
        if (behind < text.size() && text[behind] == '=')
            return at;
        if (end == ItemEnd::ValueOrNone && (behind == text.size() || text[behind] == '&'))
            return at;
    }
    return std::string_view::npos;
}

bool is_ascii_alnum(char c)
{
    // Compares ranges instead of calling isalnum, whose answer depends on the locale and which is
    // undefined for negative char values.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr char hex_digits[] = "0123456789ABCDEF";

// Letters, digits and the characters of `kept` as they are, every other byte as "%XX".
std::string encode_keeping(std::string_view text, std::string_view kept)
{
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        if (is_ascii_alnum(c) || kept.find(c) != std::string_view::npos) {
            out += c;
        } else {
            // Where char is signed, a byte such as 0xE9 is negative and its shifted value would
            // index outside hex_digits. As unsigned it gives 14 and 9, hence "%E9".
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex_digits[byte >> 4];
            out += hex_digits[byte & 0xf];
        }
    }
    return out;
}

// The password part of credentials must not hold a separator of the URL ("@", "?", "/", ":"),
// or the URL would be read differently; everything but the unreserved characters is encoded.
std::string encode_credential(std::string_view text)
{
    return encode_keeping(text, "-._~");
}

// The credentials' span [start, at] of a URL: behind "://" up to and including an "@" that lies
// before the query. False when the URL has none.
bool find_credentials(std::string_view url, std::size_t& start, std::size_t& at)
{
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return false;
    start = scheme + 3;
    const std::size_t query = url.find('?');
    at = url.find('@');
    return at != std::string_view::npos && at >= start &&
           (query == std::string_view::npos || at < query);
}

} // namespace

bool GetQueryParam(std::string_view text, std::string_view key, std::string& out)
{
    const std::size_t at = find_item(text, key, ItemEnd::Value);
    if (at == std::string_view::npos)
        return false;
    // In "?A=12&B=3" the key A is found at 1, its value starts at 3 and the next "&" is at 5, so
    // two characters are taken. Without a further "&", npos as the count takes the rest.
    const std::size_t value = at + key.size() + 1;
    const std::size_t amp = text.find('&', value);
    out = std::string(text.substr(value, amp == std::string_view::npos ? amp : amp - value));
    return true;
}

void SetQueryParam(std::string& text, std::string_view key, std::string_view value)
{
    const std::size_t at = find_item(text, key, ItemEnd::Value);
    if (at == std::string::npos) {
        text += '&';
        text += key;
        text += '=';
        text += value;
        return;
    }
    const std::size_t start = at + key.size() + 1;
    const std::size_t amp = text.find('&', start);
    text.replace(start, amp == std::string::npos ? std::string::npos : amp - start, value);
}

void SetQueryParamNumber(std::string& text, std::string_view key, long number)
{
    SetQueryParam(text, key, std::to_string(number));
}

void RemoveQueryParam(std::string& text, std::string_view key)
{
    const std::size_t at = find_item(text, key, ItemEnd::ValueOrNone);
    if (at == std::string::npos)
        return;
    // From "?A=1&B=2", removing A erases "A=1&" and leaves "?B=2"; removing B finds no later "&"
    // and cuts from the one in front, leaving "?A=1".
    const std::size_t amp = text.find('&', at + key.size());
    if (amp != std::string::npos)
        text.erase(at, amp + 1 - at);
    else
        text.erase(at == 0 ? 0 : at - 1);
}

bool SplitAtQuery(std::string& url, std::string& query)
{
    const std::size_t mark = url.find('?');
    if (mark == std::string::npos)
        return false;
    query = url.substr(mark + 1);
    url.erase(mark);
    return true;
}

std::string PercentEncode(std::string_view text)
{
    // "%" and the separators are kept, so text that is already encoded ("%20") passes unchanged
    // and a whole URL keeps its structure. A single value needs EncodeQueryValue instead.
    return encode_keeping(text, "$-_.+:/%|&*?<[]();");
}

std::string EncodeQueryValue(std::string_view text)
{
    return encode_keeping(text, "-_.~");
}

void AppendQueryValue(std::string& url, std::string_view name, std::string_view value)
{
    // Without a "#", find gives npos and min turns that into the end of the URL. A "?" behind the
    // "#" belongs to the fragment and does not count as a query.
    const std::size_t fragment = std::min(url.find('#'), url.size());
    const bool has_query = url.find('?') < fragment;
    std::string item(has_query ? "&" : "?");
    item += name;
    item += '=';
    item += EncodeQueryValue(value);
    url.insert(fragment, item);
}

std::string PrepareUrlText(std::string_view text)
{
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Replaced before encoding, because PercentEncode keeps "<" but turns ">" into "%3E",
        // after which the tag would no longer be found. The line break itself ends up as "%0D%0A".
        // Only the upper-case tag is recognised.
        if (text.substr(i, 4) == "<BR>") {
            lines += "\r\n";
            i += 4;
        } else {
            lines += text[i++];
        }
    }
    return PercentEncode(lines);
}

int PercentDecode(std::string_view text, std::string& out, std::size_t capacity)
{
    out.clear();
    if (capacity == 0)
        return -1;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        std::size_t used = 1;
        if (c == '%' && i + 2 < text.size() && ascii_hex_value(text[i + 1]) >= 0 &&
            ascii_hex_value(text[i + 2]) >= 0) {
            c = static_cast<char>(ascii_hex_value(text[i + 1]) << 4 | ascii_hex_value(text[i + 2]));
            used = 3;
        }
        // The terminator's place is held back: with a capacity of 4 the fourth character returns
        // -1, and `out` keeps the three decoded before it.
        if (out.size() + 1 >= capacity)
            return -1;
        out += c;
        i += used;
    }
    return static_cast<int>(out.size());
}

void SetUrlCredentials(std::string& url, std::string_view name, std::string_view password)
{
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return;
    std::size_t start = scheme + 3;
    std::size_t at = 0;
    // Old credentials go first, even when the name is empty; `start` then still points right
    // behind "://", where the new ones are inserted.
    if (find_credentials(url, start, at))
        url.erase(start, at + 1 - start);
    if (name.empty())
        return;
    std::string credentials(name);
    credentials += ':';
    credentials += password;
    credentials += '@';
    url.insert(start, credentials);
}

void UnscrambleUrlPassword(std::string& url)
{
    std::string decode;
    if (!GetQueryParam(url, "DECODE_PWD", decode) || !ascii_equal_ignoring_case(decode, "YES"))
        return;
    std::size_t start = 0;
    std::size_t at = 0;
    if (!find_credentials(url, start, at))
        return;
    const std::size_t colon = url.find(':', start);
    if (colon == std::string::npos || colon > at)
        return;
    std::string password;
    (void)PercentDecode(std::string_view(url).substr(colon + 1, at - colon - 1), password, 1024);
    if (!UnscramblePassword(password))
        return;
    url.replace(colon + 1, at - colon - 1, encode_credential(password));
}

long ParseColour(std::string_view text)
{
    if (text.size() != 7)
        return -1;
    long colour = 0;
    for (int component = 0; component < 3; ++component) {
        const int high = ascii_hex_value(text[1 + component * 2]);
        const int low = ascii_hex_value(text[2 + component * 2]);
        if (high < 0 || low < 0)
            return -1;
        // Red lands in the lowest byte: "#FF8000" gives 255 + 128 * 256 + 0 = 33023.
        colour |= static_cast<long>(high << 4 | low) << (8 * component);
    }
    return colour;
}
