#include <kesto/DataToken.h>

#include <cstring>
#include <ostream>

const char* DataToken::parse(const char* line)
{
    const char* end = std::strchr(line, '<');
    if (!end)
        end = line + std::strlen(line);
    std::size_t n = end - line;
    char* copy = new char[n + 1];
    std::memcpy(copy, line, n);
    copy[n] = '\0';
    text.set_to(copy);
    return end;
}

void DataToken::write(std::ostream& out)
{
    out << text.get();
}
