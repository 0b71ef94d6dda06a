/*
 * Walks a signature and its body in step, reading one value for each complete type and refusing at
 * the first mismatch. The entry point valid checks the whole signature first, because
 * Reader::value indexes into it without bounds checks of its own. type_end finds where a type
 * stops, both for that check and for stepping from one type to the next. A single Reader carries
 * the offset through nested arrays, structs and variants, so padding is counted from the start of
 * the body at every depth.
 */
#pragma once
// Tells whether a message body (little-endian) is marshalled as its signature says, by the rules
// of the D-Bus wire format: the bus message fuzzer sends only those, since the server closes the
// connection on any other and a new connection costs a hundred messages' time. It may take a
// body that libdbus refuses (the fuzzer then connects again), never the other way round on the
// bodies the protocol's readers can take.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace wire_body {

// Decodes each code point and refuses a NUL inside the text, stray or missing continuation bytes
// and lead bytes from 0xF8 up. Empty text passes.
inline bool valid_utf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == 0)
            return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        int n = 0;
        std::uint32_t v = 0;
        if ((c & 0xE0) == 0xC0) {
            n = 1;
            v = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            v = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            v = c & 0x07;
        } else {
            return false;
        }
        // The lead byte and its n continuation bytes must all fit, which keeps the index in the
        // loop below within the text.
        if (s.size() - i <= static_cast<std::size_t>(n))
            return false;
        for (int k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80)
                return false;
            v = (v << 6) | (d & 0x3F);
        }
        // The smallest value that needs n continuation bytes, so an overlong form is refused: C0
        // 80 decodes to 0 with n = 1, below 0x80. The mask in the next test drops the low 11 bits
        // and so catches the surrogates D800 to DFFF.
        const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (v < least[n] || v > 0x10FFFF || (v & 0xFFFFF800) == 0xD800)
            return false;
        i += static_cast<std::size_t>(n) + 1;
    }
    return true;
}

inline bool valid_path(std::string_view p)
{
    if (p.empty() || p[0] != '/')
        return false;
    if (p.size() == 1)
        return true;
    // A trailing slash is refused once the root path has been accepted above, so "/" passes and
    // "/a/" does not.
    if (p.back() == '/')
        return false;
    for (std::size_t i = 1; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '/') {
            if (p[i - 1] == '/')
                return false;
            continue;
        }
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    }
    return true;
}

// The end of the single complete type at `at`, or npos. `arrays` and `structs` count nesting.
inline std::size_t type_end(std::string_view sig, std::size_t at, int arrays, int structs)
{
    if (at >= sig.size())
        return std::string_view::npos;
    switch (sig[at]) {
    case 'y': case 'b': case 'n': case 'q': case 'i': case 'u': case 'x': case 't': case 'd':
    case 's': case 'o': case 'g': case 'v':
        return at + 1;
    case 'a':
        if (arrays == 32)
            return std::string_view::npos;
        // A dict entry is accepted only as an array's element, with a one-letter basic type as
        // key, and it counts as a struct level too. For "a{sv}" at 0 the value type starts at 3
        // and ends at 4, where the brace stands, so the result is 5.
        if (at + 1 < sig.size() && sig[at + 1] == '{') {
            if (structs == 32 || at + 2 >= sig.size() ||
                std::string_view("ybnqiuxtdsog").find(sig[at + 2]) == std::string_view::npos)
                return std::string_view::npos;
            const std::size_t value = type_end(sig, at + 3, arrays + 1, structs + 1);
            if (value == std::string_view::npos || value >= sig.size() || sig[value] != '}')
                return std::string_view::npos;
            return value + 1;
        }
        return type_end(sig, at + 1, arrays + 1, structs);
    case '(': {
        if (structs == 32)
            return std::string_view::npos;
        std::size_t i = at + 1;
        // An empty struct is refused, so every type takes at least one byte of body and the array
        // loop in Reader::value always advances.
        if (i < sig.size() && sig[i] == ')')
            return std::string_view::npos;
        while (i < sig.size() && sig[i] != ')') {
            i = type_end(sig, i, arrays, structs + 1);
            if (i == std::string_view::npos)
                return i;
        }
        return i < sig.size() ? i + 1 : std::string_view::npos;
    }
    default:
        return std::string_view::npos;
    }
}

// Accepts any run of complete types, including none; nesting is counted afresh for each.
inline bool valid_signature(std::string_view sig)
{
    if (sig.size() > 255)
        return false;
    for (std::size_t i = 0; i < sig.size();) {
        i = type_end(sig, i, 0, 0);
        if (i == std::string_view::npos)
            return false;
    }
    return true;
}

// A cursor over the body. at never passes body.size(), so the subtractions of the two cannot wrap.
// After a failed read it may already have moved, so the reader is of no further use.
class Reader
{
public:
    explicit Reader(std::string_view body) : body(body) {}

    bool align(std::size_t n)
    {
        // Padding bytes must be present and zero.
        while (at % n) {
            if (at >= body.size() || body[at] != '\0')
                return false;
            ++at;
        }
        return true;
    }
    bool take(std::size_t n, std::uint64_t& v)
    {
        if (!align(n) || body.size() - at < n)
            return false;
        v = 0;
        for (std::size_t k = 0; k < n; ++k)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(body[at + k])) << (8 * k);
        at += n;
        return true;
    }
    bool text(std::size_t length_size, std::string_view& s)
    {
        std::uint64_t n = 0;
        // The length leaves out the closing NUL, which must follow the text. Testing n against the
        // remaining bytes first keeps the next subtraction from wrapping.
        if (!take(length_size, n) || n > body.size() - at || body.size() - at - n < 1 ||
            body[at + n] != '\0')
            return false;
        s = body.substr(at, n);
        at += n + 1;
        return true;
    }
    // One value of the single complete type at sig[i]; `depth` counts variants inside variants.
    bool value(std::string_view sig, std::size_t i, int depth)
    {
        std::uint64_t v = 0;
        std::string_view s;
        switch (sig[i]) {
        case 'y':
            return take(1, v);
        case 'b':
            return take(4, v) && v <= 1;
        case 'n': case 'q':
            return take(2, v);
        case 'i': case 'u':
            return take(4, v);
        case 'x': case 't': case 'd':
            return take(8, v);
        case 's':
            return text(4, s) && valid_utf8(s);
        case 'o':
            return text(4, s) && valid_path(s);
        case 'g':
            return text(1, s) && valid_signature(s);
        case 'v': {
            // The variant brings its own signature, which must be exactly one complete type. Depth
            // starts at 0, so 64 nested variants pass and a 65th is refused.
            if (depth == 64 || !text(1, s) || s.empty() || type_end(s, 0, 0, 0) != s.size())
                return false;
            return value(s, 0, depth + 1);
        }
        case 'a': {
            if (!take(4, v) || v > (1u << 26))
                return false;
            const char element = sig[i + 1];
            const std::size_t element_align =
                element == '(' || element == '{' || element == 'x' || element == 't' ||
                        element == 'd'
                    ? 8
                    : element == 'n' || element == 'q' ? 2
                      : element == 'y' || element == 'g' || element == 'v' ? 1
                                                                            : 4;
            // The padding before the first element is not part of the array's length and is
            // required even when the array is empty: an empty "ax" at offset 0 takes 4 length
            // bytes and 4 zero bytes.
            if (!align(element_align) || v > body.size() - at)
                return false;
            const std::size_t end = at + v;
            while (at < end) {
                if (element == '{') {
                    if (!align(8) || !value(sig, i + 2, depth))
                        return false;
                    // The key is a single letter, so this gives the index of the value's type just
                    // after it.
                    const std::size_t next = type_end(sig, i + 2, 0, 0);
                    if (!value(sig, next, depth))
                        return false;
                } else if (!value(sig, i + 1, depth)) {
                    return false;
                }
            }
            // An element that runs past the declared length leaves at beyond end, and the array is
            // refused.
            return at == end;
        }
        case '(': {
            if (!align(8))
                return false;
            // Needs no end test, since the signature was checked beforehand and the closing
            // bracket is there.
            for (std::size_t k = i + 1; sig[k] != ')'; k = type_end(sig, k, 0, 0))
                if (!value(sig, k, depth))
                    return false;
            return true;
        }
        default:
            return false;
        }
    }

    std::string_view body;
    std::size_t at = 0;
};

inline bool valid(std::string_view signature, std::string_view body)
{
    if (!valid_signature(signature))
        return false;
    Reader reader(body);
    for (std::size_t i = 0; i < signature.size(); i = type_end(signature, i, 0, 0))
        if (!reader.value(signature, i, 0))
            return false;
    // Bytes left over after the last value make the body invalid; an empty signature therefore
    // goes only with an empty body.
    return reader.at == body.size();
}

} // namespace wire_body
