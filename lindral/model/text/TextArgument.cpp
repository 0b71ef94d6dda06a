/*
 * Without a "%s" the text comes back unchanged and the argument is dropped.
 */
#include <model/text/TextArgument.h>

std::string insert_text_argument(std::string text, std::string_view argument)
{
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, argument);
    return text;
}
