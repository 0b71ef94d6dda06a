#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text rules of the URLs and parameter texts the control exchanges with the portal server.
// The server reads what these write, so every character rule here is part of that exchange.
//
// A parameter text is a list of items joined by "&", each KEY=VALUE; a URL carries one behind its
// first "?". A key names an item only as a whole: it must start the text or follow "?" or "&",
// and (except for removal) be followed by "=". So MODE is not found in "MODES=1", nor Action in
// "WebCompAction=1". Keys compare case-sensitively.

// The value of the first item named `key` (up to the next "&" or the end) into `out`; false, and
// `out` untouched, when no item has that key.
bool GetQueryParam(std::string_view text, std::string_view key, std::string& out);
// Replaces the value of the first item named `key`; without one, appends "&key=value" (also to
// a text that holds no "?" yet: callers that build URLs add the "?" themselves).
void SetQueryParam(std::string& text, std::string_view key, std::string_view value);
// SetQueryParam with the number written in decimal.
void SetQueryParamNumber(std::string& text, std::string_view key, long number);
// Removes the first item named `key`, with or without a value, and one "&" joining it to the
// next item; the last item takes the "?" or "&" in front of it along. Nothing when none is.
void RemoveQueryParam(std::string& text, std::string_view key);
// True when `url` holds a "?": `query` gets the text behind the first one and `url` is cut
// before it. Otherwise both are left as they are.
bool SplitAtQuery(std::string& url, std::string& query);

// Letters, digits and $-_.+:/%|&*?<[]();  as they are; every other byte as "%XX" (upper case).
std::string PercentEncode(std::string_view text);
// A value for a query, so that the server reads it as one value whatever it holds: letters,
// digits and -_.~ as they are, every other byte (blank, "&", "=", "#", "%", "+"...) as "%XX".
std::string EncodeQueryValue(std::string_view text);
// Appends "?name=value" (behind "&" when the URL has a query already), the value encoded as
// one query value, in front of a "#fragment" the URL ends in.
void AppendQueryValue(std::string& url, std::string_view name, std::string_view value);
// Every "<BR>" made CR LF, then percent-encoded.
std::string PrepareUrlText(std::string_view text);
// Decodes "%XX" (either case) into `out`; other characters are copied, so is a "%" not followed
// by two hexadecimal digits. `out` takes at most capacity - 1 characters (room for a terminator,
// as the portal's buffers have it): the decoded length, or -1 when the text was cut there.
int PercentDecode(std::string_view text, std::string& out, std::size_t capacity);

// Writes name:password@ behind the URL's "://", replacing credentials already there (an "@"
// before the query); an empty name only removes them. A URL without "://" is left as it is.
void SetUrlCredentials(std::string& url, std::string_view name, std::string_view password);
// When the URL's parameter DECODE_PWD is "YES" (any case), turns the scrambled password of its
// credentials into the plain one (percent-decoded first, in a buffer of 1024 characters).
void UnscrambleUrlPassword(std::string& url);

// "#RRGGBB" (the first character is not looked at) as red + green * 256 + blue * 65536, or -1
// when the text is not 7 characters long or a component is not hexadecimal.
long ParseColour(std::string_view text);
