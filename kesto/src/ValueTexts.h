#pragma once

#include <kesto/sValue.h>

#include <cstddef>

// The texts of values made one after another by one maker, such as a reader making the values
// of a tree: each text is cut from a chunk of memory the texts share, right after the one before,
// which costs less both ways than a block of its own and leaves no room between them. A value may
// keep, change or free its text at any time, on any thread, as any value: a chunk is freed when
// its last text is, once its maker has moved on to another chunk or is gone.
class sValueTexts
{
public:
    sValueTexts() = default;
    sValueTexts(const sValueTexts&) = delete;
    sValueTexts& operator=(const sValueTexts&) = delete;
    ~sValueTexts();

    // A value holding a copy of the size bytes at text, as sValue(text, size) makes it.
    sValue make(const char* text, std::size_t size);

private:
    // The maker lets go of its chunk: the chunk is freed with its last text.
    void let_go() noexcept;

    void* chunk = nullptr; // the chunk texts are cut from now
    char* next = nullptr;  // its first free byte
    char* end = nullptr;   // its end
    long handed_out = 0;   // the texts cut from it so far
};
