/*
 * Keeps a heap block of characters together with its size in bytes, which for text counts the
 * closing zero. The destructor frees the block with delete[], so a pointer handed in must come
 * from new char[]. resize_buf() makes room and may drop the contents, while set_size() carries
 * them over. Assignment reuses a block that is already large enough.
 */
#include <kesto/sBuffer.h>

#include <algorithm>
#include <cstring>
#include <istream>

sBuffer::sBuffer(int n)
{
    if (n > 0) {
        data = new char[n];
        size = n;
    }
}

sBuffer::sBuffer(const char* text)
{
    if (!text)
        return;
    size = static_cast<int>(std::strlen(text)) + 1;
    data = new char[size];
    std::memcpy(data, text, size);
}

sBuffer::sBuffer(const sBuffer& other) : sBuffer(other.size)
{
    if (data)
        std::memcpy(data, other.data, size);
}

sBuffer::~sBuffer()
{
    delete[] data;
}

void sBuffer::resize_buf(int n, int flag)
{
    // With a nonzero flag a larger block is kept: size 10 serves a request for 6, while flag 0
    // reallocates to exactly 6.
    if (size >= n && (flag != 0 || size == n))
        return;
    delete[] data;
    data = nullptr;
    size = 0;
    if (n > 0) {
        data = new char[n];
        size = n;
    }
}

void sBuffer::set_size(int n)
{
    if (n == size)
        return;
    char* block = n > 0 ? new char[n] : nullptr;
    if (block && data)
        std::memcpy(block, data, std::min(n, size));
    delete[] data;
    data = block;
    size = n > 0 ? n : 0;
}

void sBuffer::assign(char* p, int n)
{
    data = p;
    size = n;
}

void sBuffer::attach(char* p, int n)
{
    if (p != data)
        delete[] data;
    data = p;
    size = n;
}

sBuffer& sBuffer::operator=(const sBuffer& other)
{
    if (this == &other)
        return *this;
    resize_buf(other.size, 1);
    if (other.data)
        std::memcpy(data, other.data, other.size);
    return *this;
}

sBuffer& sBuffer::operator=(const char* text)
{
    if (text == data && data)
        return *this;
    if (!text)
        text = "";
    const int n = static_cast<int>(std::strlen(text)) + 1;
    if (size >= n) {
        std::memmove(data, text, n); // the text may lie inside this buffer
        return *this;
    }
    // Text lying inside this buffer, its closing zero included, needs at most size bytes, so it
    // never gets here, where the old block is freed before the copy.
    resize_buf(n, 1);
    std::memcpy(data, text, n);
    return *this;
}

std::istream& operator>>(std::istream& is, sBuffer& buffer)
{
    char* data = buffer;
    if (!data) {
        is.setstate(std::ios::failbit);
        return is;
    }
    is.getline(data, buffer.get_size());
    if (is.fail())
        return is; // a cut line keeps its bytes: the CR seen may not end it
    const std::size_t n = std::strlen(data);
    if (n > 0 && data[n - 1] == '\r')
        data[n - 1] = '\0';
    return is;
}
