#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The texts of the errors the navigator control shows its user, by their negative codes. `text`
// and `number` are the code's arguments: the interface name and failure code of -1010, the text
// of -1015, -1055 and -1060, the system error code of -1000. A text argument is only ever
// inserted, never read as a format. Every text is cut to 2047 characters; an unknown code has
// an empty text.
std::string SitewalkerErrorText(std::int16_t code, std::string_view text = {}, long number = 0);

inline constexpr const char* SitewalkerErrorCaption = "Zenlark Sitewalker Error";
