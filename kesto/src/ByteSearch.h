#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// find_byte for fewer than sixteen bytes: most values and keys of a line are that short, and a
// loop byte by byte costs them more than the words below. Little-endian words only: the first
// byte c is then the lowest byte of the word that matches.
inline const char* find_byte_in_short(const char* p, const char* end, char c)
{
    const std::size_t n = static_cast<std::size_t>(end - p);
    if constexpr (std::endian::native == std::endian::little) {
        // A byte of x is zero where the word holds c; the lowest zero byte sets its high bit in
        // hits (a borrow can mark a byte above it, never one below), no zero byte sets none.
        const auto first_in = [c](std::uint64_t word) {
            const std::uint64_t x = word ^ (0x0101010101010101u * static_cast<unsigned char>(c));
            return (x - 0x0101010101010101u) & ~x & 0x8080808080808080u;
        };
        if (n >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (const std::uint64_t hits = first_in(word))
                return p + std::countr_zero(hits) / 8;
            // The last eight bytes, those seen already holding no c.
            std::memcpy(&word, end - 8, sizeof word);
            if (const std::uint64_t hits = first_in(word))
                return end - 8 + std::countr_zero(hits) / 8;
            return nullptr;
        }
        if (n >= 4) {
            std::uint32_t half[2];
            std::memcpy(&half[0], p, sizeof half[0]);
            std::memcpy(&half[1], end - 4, sizeof half[1]);
            // The first four bytes in the low half, the last four in the high one.
            const std::uint64_t word = std::uint64_t(half[0]) | std::uint64_t(half[1]) << 32;
            if (const std::uint64_t hits = first_in(word)) {
                const int at = std::countr_zero(hits) / 8;
                return at < 4 ? p + at : end - 8 + at;
            }
            return nullptr;
        }
    }
    for (; p < end; ++p)
        if (*p == c)
            return p;
    return nullptr;
}

// The first byte c in [p, end), or null when there is none: memchr for the short stretches a
// reader searches in every line (the line itself, a value in it), sixteen bytes at a time
// without a call. Never reads outside [p, end).
inline const char* find_byte(const char* p, const char* end, char c)
{
#if defined(__SSE2__)
    if (end - p >= 16) {
        const __m128i wanted = _mm_set1_epi8(c);
        for (; end - p >= 16; p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            if (const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))
                return p + __builtin_ctz(static_cast<unsigned>(hits));
        }
        if (p == end)
            return nullptr;
        // The last sixteen bytes, some of them seen already and holding no c.
        const char* last = end - 16;
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
        if (const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))
            return last + __builtin_ctz(static_cast<unsigned>(hits));
        return nullptr;
    }
    return find_byte_in_short(p, end, c);
#else
    return static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
#endif
}

// Whether the n bytes at a and at b are the same. Keys are short: up to 16 bytes are compared in
// two loads of each side that overlap, without a call.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline bool same_bytes(const char* a, const char* b, std::size_t n)
{
    const auto load8 = [](const char* p) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        return word;
    };
    const auto load4 = [](const char* p) {
        std::uint32_t word;
        std::memcpy(&word, p, sizeof word);
        return word;
    };
    if (n >= 8 && n <= 16)
        return ((load8(a) ^ load8(b)) | (load8(a + n - 8) ^ load8(b + n - 8))) == 0;
    if (n >= 4 && n < 8)
        return ((load4(a) ^ load4(b)) | (load4(a + n - 4) ^ load4(b + n - 4))) == 0;
    if (n < 4) {
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    return std::memcmp(a, b, n) == 0;
}
