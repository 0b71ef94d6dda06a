#pragma once

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    for (; p < end; ++p)
        if (*p == c)
            return p;
    return nullptr;
#else
    return static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
#endif
}
