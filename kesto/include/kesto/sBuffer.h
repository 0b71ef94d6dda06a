#pragma once

#include <iosfwd>

// A byte buffer of a known size. Owns its block, which is allocated with new[]; blocks handed to
// it (the taking constructor, assign, attach) must come from new[] as well.
class sBuffer
{
public:
    sBuffer() = default;
    // A new buffer of n bytes, none when n is 0 or less.
    explicit sBuffer(int n);
    // A copy of the text with its terminating NUL.
    sBuffer(const char* text);
    // Takes over p without copying.
    sBuffer(char* p, int n) : data(p), size(n) {}
    sBuffer(const sBuffer& other);
    ~sBuffer();

    // Replaces the block by a new one of exactly n bytes, contents not kept, when the size is
    // below n, or when flag is 0 and the size differs from n.
    void resize_buf(int n, int flag);
    // Resizes to n bytes keeping the first bytes.
    void set_size(int n);
    // Sets block and size without freeing the old block (the caller has taken it over).
    void assign(char* p, int n);
    // Frees the old block, then takes over p.
    void attach(char* p, int n);

    // Copies the other's bytes, growing when smaller; a larger buffer keeps its size.
    sBuffer& operator=(const sBuffer& other);
    // Copies the text with its NUL, growing when needed; null copies the empty text.
    sBuffer& operator=(const char* text);

    char& operator[](int i) { return data[i]; }
    operator char*() const { return data; }
    operator unsigned char*() const { return reinterpret_cast<unsigned char*>(data); }
    int get_size() const { return size; }

private:
    char* data = nullptr;
    int size = 0;
};

// Reads one line of at most size - 1 bytes into the buffer, NUL-terminated, as the stream's
// getline does; the line feed is consumed and not stored, and a CR before it is dropped.
std::istream& operator>>(std::istream& is, sBuffer& buffer);
