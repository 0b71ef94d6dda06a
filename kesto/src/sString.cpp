#include <kesto/sString.h>

#include <cstring>
#include <ostream>

namespace {

char* copy_text(const char* text)
{
    if (!text)
        return nullptr;
    std::size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

} // namespace

sString::sString(const char* text) : text(copy_text(text)) {}

sString::sString(const sString& other) : text(copy_text(other.text)) {}

sString::~sString()
{
    delete[] text;
}

void sString::empty()
{
    delete[] text;
    text = nullptr;
}

sString& sString::operator=(const char* other)
{
    // Given our own buffer, freeing first would copy freed memory.
    if (other != text) {
        char* copy = copy_text(other);
        delete[] text;
        text = copy;
    }
    return *this;
}

sString& sString::operator=(const sString& other)
{
    return *this = other.text;
}

void sString::set(const char* other)
{
    *this = other;
}

void sString::set_to(char* buffer)
{
    if (buffer != text) {
        delete[] text;
        text = buffer;
    }
}

const char* sString::get() const
{
    return text ? text : "";
}

int sString::size() const
{
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

int sString::compare(const char* other) const
{
    // Null sorts first, whichever side it is on, so that tables keyed by texts stay ordered.
    if (!text || !other)
        return (text != nullptr) - (other != nullptr);
    // strcmp compares bytes as unsigned: UTF-8 texts keep their code point order.
    int c = std::strcmp(text, other);
    return (c > 0) - (c < 0);
}

void sString::write(std::ostream& out) const
{
    if (text)
        out << text;
}

std::ostream& operator<<(std::ostream& out, const sString& text)
{
    text.write(out);
    return out;
}
