#pragma once

#include <kesto/sValue.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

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
    sValue make(const char* text, std::size_t size)
    {
        // Texts of one byte are shared ones, and a chunk is only taken where the pools are
        // used (see sValue.cpp): a chunk with room takes the text here.
        if (size > 1 && size <= longest_chunk_text && text && std::size_t(end - next) > size) {
            sValue value;
            copy_text(next, text, size);
            next[size] = '\0';
            value.text = next;
            value.block = chunk_text;
            value.flags = sValue::is_set;
            next += size + 1;
            ++handed_out;
            return value;
        }
        return make_in_new_chunk(text, size);
    }

    // Frees the texts of values that go away together, as the values of one list's attributes
    // do: the texts of a run cut side by side from one chunk take the chunk's count down once
    // for the whole run, when the run ends, instead of once each. Any other text is freed at
    // once. A value freed is left nil, so that its destructor has nothing left to do.
    class Freeing
    {
    public:
        Freeing() = default;
        Freeing(const Freeing&) = delete;
        Freeing& operator=(const Freeing&) = delete;
        ~Freeing() { end_run(); }

        void free_text(sValue& value) noexcept
        {
            if (value.block == chunk_text) {
                // The text's chunk follows from its address: the text itself is not read.
                void* of = chunk_of(value.text);
                if (of != chunk) {
                    end_run();
                    chunk = of;
                }
                ++texts;
            } else if (value.block != 0) {
                value.clear_string();
            }
            value.text = nullptr;
            value.block = 0;
            value.flags = 0;
        }

    private:
        void end_run() noexcept
        {
            if (texts)
                drop(chunk, texts);
            texts = 0;
        }

        void* chunk = nullptr; // the chunk of the run's texts
        long texts = 0;        // the texts of the run
    };

    // The kind of block (sValue::block) of a text cut from a chunk.
    static constexpr unsigned char chunk_text = 254;
    // The bytes of a chunk, which lies at a multiple of them.
    static constexpr std::size_t chunk_bytes = 32 * 1024;
    // Longer texts take blocks of their own.
    static constexpr std::size_t longest_chunk_text = 256;

    static void* chunk_of(const char* text)
    {
        return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(text) &
                                       ~std::uintptr_t(chunk_bytes - 1));
    }
    // Takes n texts off the chunk's count, freeing the chunk when none is left.
    static void drop(void* chunk, long n) noexcept;

private:
    // The n bytes (2 or more) at from to `to`. Most values are short: up to 16 bytes are copied
    // in two loads and two stores that overlap, without a call.
    static void copy_text(char* to, const char* from, std::size_t n)
    {
        const auto copy_ends = [to, from, n](auto word) {
            decltype(word) last;
            std::memcpy(&word, from, sizeof word);
            std::memcpy(&last, from + n - sizeof last, sizeof last);
            std::memcpy(to, &word, sizeof word);
            std::memcpy(to + n - sizeof last, &last, sizeof last);
        };
        if (n > 16)
            std::memcpy(to, from, n);
        else if (n >= 8)
            copy_ends(std::uint64_t());
        else if (n >= 4)
            copy_ends(std::uint32_t());
        else
            copy_ends(std::uint16_t());
    }
    // make where the chunk has no room for the text (or there is none yet, or the text is not
    // one for a chunk).
    sValue make_in_new_chunk(const char* text, std::size_t size);
    // The maker lets go of its chunk: the chunk is freed with its last text.
    void let_go() noexcept;

    void* chunk = nullptr; // the chunk texts are cut from now
    char* next = nullptr;  // its first free byte
    char* end = nullptr;   // its end
    long handed_out = 0;   // the texts cut from it so far
};
