#pragma once

#include <string>
#include <string_view>

// A message of the string table with its argument: the first "%s" of `text` replaced by
// `argument`. The text is never read as a format, so a language module's stray "%" or an
// argument holding "%s" stays as it is.
std::string insert_text_argument(std::string text, std::string_view argument);
