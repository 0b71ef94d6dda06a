/*
 * Takes the text up to the next '<', or to the end, and writes it back unchanged.
 */
#include <kesto/DataToken.h>

#include <cstring>
#include <ostream>

const char* DataToken::parse(const char* line)
{
    const char* end = std::strchr(line, '<');
    if (!end)
        end = line + std::strlen(line);
    text.assign(line, std::size_t(end - line));
    return end;
}

void DataToken::write(std::ostream& out)
{
    out << text;
}
