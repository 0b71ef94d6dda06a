#include <kesto/sAttributeWriter.h>

#include <kesto/TagLexer.h>
#include <kesto/sAttribute.h>
#include <kesto/sAttributes.h>
#include <kesto/sElement.h>
#include <kesto/sWritableContext.h>

#include "AsciiSpace.h"
#include "AttributeLines.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <typeinfo>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The most bytes one byte of a value takes as it is written ("&amp;", "&#13;").
constexpr std::size_t value_byte_room = 5;

char* put_text(char* out, const char* text, std::size_t n)
{
    std::memcpy(out, text, n);
    return out + n;
}

// The character reference of c.
char* put_code(char* out, char c)
{
    const unsigned code = static_cast<unsigned char>(c);
    *out++ = '&';
    *out++ = '#';
    if (code >= 100)
        *out++ = char('0' + code / 100);
    if (code >= 10)
        *out++ = char('0' + code / 10 % 10);
    *out++ = char('0' + code % 10);
    *out++ = ';';
    return out;
}

// The bytes of a value written otherwise than as they stand, and the end of the text, found by
// a table.
constexpr struct Special
{
    bool of[256] = {};
    constexpr Special()
    {
        of[static_cast<unsigned char>('<')] = true;
        of[static_cast<unsigned char>('>')] = true;
        of[static_cast<unsigned char>('&')] = true;
        of[static_cast<unsigned char>('\n')] = true;
        of[static_cast<unsigned char>('\r')] = true;
        of[0] = true;
    }
} special;

// The length of the text before its first byte written otherwise than as it stands: "<", ">",
// "&" and the line ends.
std::size_t plain_length(const char* text)
{
    const char* p = text;
    while (!special.of[static_cast<unsigned char>(*p)])
        ++p;
    return std::size_t(p - text);
}

// Marks the bytes of a word that may be written otherwise than as they stand: those below
// "\x0e" (the line ends and the NUL among them), "<" and ">" (alike but for one bit) and "&".
// Other bytes are never marked; a marked one may stand as it is after all.
constexpr std::uint64_t maybe_special(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    const std::uint64_t low = (word - ones * 0x0e) & ~word;
    const std::uint64_t angle = (word | ones * 0x02) ^ (ones * 0x3e);
    const std::uint64_t amp = word ^ (ones * 0x26);
    return (low | ((angle - ones) & ~angle) | ((amp - ones) & ~amp)) & highs;
}

#if defined(__SSE2__)
// The same marks for sixteen bytes, each marked byte all ones.
inline __m128i special_bytes(__m128i bytes)
{
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x0d)), bytes);
    const __m128i angle =
        _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x02)), _mm_set1_epi8(0x3e));
    const __m128i amp = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x26));
    return _mm_or_si128(_mm_or_si128(low, angle), amp);
}

// Those marks as a bit for each byte, the first byte's lowest.
inline unsigned maybe_special(__m128i bytes)
{
    return unsigned(_mm_movemask_epi8(special_bytes(bytes)));
}

inline __m128i load_16(const char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void store_16(char* p, __m128i bytes)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), bytes);
}
#endif

// Copies the n bytes of text (n > 0) to out, sixteen or eight bytes at a time, and tells whether
// they all stand as they are; where it says no, the bytes are looked at again one by one. Most
// values have no such byte, and their bytes are read once. Neither the bytes read nor those
// written reach past the n bytes.
bool copy_plain(char* out, const char* text, std::size_t n)
{
#if defined(__SSE2__)
    if (n >= 16) {
        // The blocks before the last, then the last, which may overlap the one before.
        __m128i marks = _mm_setzero_si128();
        for (std::size_t i = 0; i + 16 < n; i += 16) {
            const __m128i bytes = load_16(text + i);
            store_16(out + i, bytes);
            marks = _mm_or_si128(marks, special_bytes(bytes));
        }
        const __m128i bytes = load_16(text + n - 16);
        store_16(out + n - 16, bytes);
        marks = _mm_or_si128(marks, special_bytes(bytes));
        return !_mm_movemask_epi8(marks);
    }
    if (n >= 8) {
        // The first eight bytes and the last eight, which may overlap, in one block.
        const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text));
        const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + n - 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), first);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n - 8), last);
        return !maybe_special(_mm_unpacklo_epi64(first, last));
    }
#endif
    std::uint64_t marks = 0;
    if (n >= 8) {
        // The words before the last, then the last, which may overlap the one before.
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, text + i, 8);
            std::memcpy(out + i, &word, 8);
            marks |= maybe_special(word);
        }
        std::uint64_t word;
        std::memcpy(&word, text + n - 8, 8);
        std::memcpy(out + n - 8, &word, 8);
        marks |= maybe_special(word);
    } else if (n >= 4) {
        // Two halves that overlap where n is under eight.
        std::uint32_t first;
        std::uint32_t last;
        std::memcpy(&first, text, 4);
        std::memcpy(&last, text + n - 4, 4);
        std::memcpy(out, &first, 4);
        std::memcpy(out + n - 4, &last, 4);
        marks = maybe_special(first | std::uint64_t(last) << 32);
    } else {
        // One to three bytes: the first, the middle and the last, some of them the same. The
        // other bytes of the word are blanks, which are never marked.
        const char a = text[0];
        const char b = text[n / 2];
        const char c = text[n - 1];
        out[0] = a;
        out[n / 2] = b;
        out[n - 1] = c;
        marks = maybe_special(0x2020202020000000u | std::uint64_t(static_cast<unsigned char>(a)) |
                              std::uint64_t(static_cast<unsigned char>(b)) << 8 |
                              std::uint64_t(static_cast<unsigned char>(c)) << 16);
    }
    return !marks;
}

// Whether a text of blanks, or one that begins with a "%" after blanks, would put the reader
// off where it looks for a token: a byte of it is written as a character reference.
bool needs_guard(const char* text)
{
    return kesto_ascii::is_space_in_line(*text) || *text == '%';
}

// What each byte of a value becomes in its line: itself, or its entity or character reference,
// in eight bytes to be copied at once, and how many of them it takes.
struct ValueByte
{
    char text[8];
    std::uint8_t length;
};
constexpr struct ValueBytes
{
    ValueByte of[256] = {};
    constexpr ValueBytes()
    {
        for (int c = 0; c < 256; ++c) {
            of[c].text[0] = char(c);
            of[c].length = 1;
        }
        put('<', "&lt;");
        put('>', "&gt;");
        put('&', "&amp;");
        put('\n', "&#10;");
        put('\r', "&#13;");
    }
    constexpr void put(char c, const char* text)
    {
        ValueByte& to = of[static_cast<unsigned char>(c)];
        to.length = 0;
        while (text[to.length]) {
            to.text[to.length] = text[to.length];
            ++to.length;
        }
    }
} value_bytes;

// The bytes past value_byte_room for each byte of a value that put_value_text may overwrite:
// the last byte's eight are copied where at most value_byte_room of them are made.
constexpr std::size_t value_text_slack = 8 - value_byte_room;

// Makes the n bytes of text at `out` (room for value_byte_room * n + value_text_slack bytes) as
// an attribute line carries them; returns the end of what it made. Each byte is looked up and
// copied alike, without a branch on what it is.
char* put_value_text(char* out, const char* text, std::size_t n)
{
    const char* const end = text + n;
    const char* p = text;
    if (needs_guard(text)) {
        const char* first = text;
        while (first != end && kesto_ascii::is_space_in_line(*first))
            ++first;
        // The one byte that would otherwise stand where the reader looks for a token.
        const char* guarded = nullptr;
        if (first != end && *first == '%')
            guarded = first;
        else if (first == end)
            guarded = text;
        if (guarded) {
            // Only blanks stand before it.
            out = put_text(out, text, std::size_t(guarded - text));
            out = put_code(out, *guarded);
            p = guarded + 1;
        }
    }
#if defined(__SSE2__)
    // While sixteen bytes are left, the bytes before the next marked one are copied at once (and
    // some after it, which the marked byte's own text then overwrites).
    while (end - p >= 16) {
        const __m128i bytes = load_16(p);
        store_16(out, bytes);
        const unsigned marks = maybe_special(bytes);
        if (!marks) {
            p += 16;
            out += 16;
            continue;
        }
        const int at = __builtin_ctz(marks);
        p += at;
        out += at;
        const ValueByte& made = value_bytes.of[static_cast<unsigned char>(*p++)];
        std::memcpy(out, made.text, 8);
        out += made.length;
    }
#endif
    for (; p != end; ++p) {
        const ValueByte& made = value_bytes.of[static_cast<unsigned char>(*p)];
        std::memcpy(out, made.text, 8);
        out += made.length;
    }
    return out;
}

// The most bytes the line of a key's start and a value of n bytes takes, indented by `indent`.
std::size_t keyed_line_room(std::size_t indent, std::size_t n)
{
    return indent + sWritableContext::indent_room + sizeof(sWritableContext::LineStart::text) +
           value_byte_room * n + 8;
}

// The line below is made for most attributes of a tree, by a loop of its own: kept in line
// there, as a call costs more than the line's own work.
#if defined(__GNUC__)
#define KESTO_LINE_INLINE [[gnu::always_inline]] inline
#else
#define KESTO_LINE_INLINE inline
#endif

// Makes at `out` (keyed_line_room bytes) the indented line of the key's start and the n bytes of
// text as the value, and its line end; returns the end of what it made.
KESTO_LINE_INLINE char* put_keyed_line(char* out, std::size_t indent,
                                       const sWritableContext::LineStart& start, const char* text,
                                       std::size_t n)
{
    out = sWritableContext::put_indent(out, indent);
    std::memcpy(out, start.text, sizeof start.text);
    out += start.length;
    // The value as it stands, unless a byte of it may be written otherwise or it needs its
    // guard: then it is made again from its start.
    if (!n || (copy_plain(out, text, n) && !needs_guard(text)))
        out += n;
    else
        out = put_value_text(out, text, n);
    return put_text(out, "</atr>\n", 7);
}

#if defined(__SSE2__)
// The texts take_short_text takes have fewer bytes than this.
constexpr std::size_t short_text_bytes = 64;
static_assert(value_byte_room * (short_text_bytes - 1) + 8 >= short_text_bytes + 7,
              "a line's room for its longest short value holds the value's bytes stored at once");

// A text of fewer than short_text_bytes, in four blocks of sixteen bytes (those after its null
// say nothing), its length, and whether each of its bytes stands as it is (maybe_special).
struct ShortText
{
    __m128i blocks[4];
    std::size_t length;
    bool plain;
};

// Takes a text that has fewer than short_text_bytes in reads of fixed size, without a branch on
// its length: most values are short and of lengths that change from line to line, and a branch
// on each would be guessed wrong as often as not. `room` is the value's get_text_room, a multiple
// of eight: each of the eight reads of eight bytes lies within it, a read past it repeating the
// last within it, so that the first null met is the text's. False where the room is not known
// or holds no null.
inline bool take_short_text(const char* text, std::size_t room, ShortText& taken)
{
    if (room < 8)
        return false;
    const std::size_t last = room - 8;
    const auto word = [text, last](std::size_t at) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + std::min(at, last)));
    };
    const __m128i zero = _mm_setzero_si128();
    std::uint64_t nulls = 0;
    std::uint64_t marks = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i block = _mm_unpacklo_epi64(word(16 * i), word(16 * i + 8));
        taken.blocks[i] = block;
        nulls |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, zero)))) << 16 * i;
        marks |= std::uint64_t(maybe_special(block)) << 16 * i;
    }
    if (!nulls)
        return false;
    const unsigned length = unsigned(__builtin_ctzll(nulls));
    taken.length = length;
    taken.plain = !(marks & ((std::uint64_t(1) << length) - 1));
    return true;
}
#endif

// Makes the indented line of the key's start and the value's text, and its line end, in the
// context's room, and writes it.
KESTO_LINE_INLINE void write_keyed_line(sWritableContext& context, std::size_t indent,
                                        const sWritableContext::LineStart& start,
                                        const sValue& value)
{
    const char* text = value.get_pointer();
#if defined(__SSE2__)
    ShortText taken;
    if (take_short_text(text, value.get_text_room(), taken)) {
        const std::size_t n = taken.length;
        char* out = context.line_room(keyed_line_room(indent, short_text_bytes - 1));
        out = sWritableContext::put_indent(out, indent);
        std::memcpy(out, start.text, sizeof start.text);
        out += start.length;
        if (taken.plain && !needs_guard(text)) {
            // All short_text_bytes at once; the line end then takes the place of those past n.
            for (int i = 0; i < 4; ++i)
                store_16(out + 16 * i, taken.blocks[i]);
            out += n;
        } else {
            out = put_value_text(out, text, n);
        }
        context.write_line(put_text(out, "</atr>\n", 7));
        return;
    }
#endif
    const std::size_t n = text ? std::strlen(text) : 0;
    char* out = context.line_room(keyed_line_room(indent, n));
    context.write_line(put_keyed_line(out, indent, start, text, n));
}

#undef KESTO_LINE_INLINE

} // namespace

void write_attribute_lines(sWritableContext& context, const sAttributes& list)
{
    // One step below the element, as sAttribute::write indents.
    const std::size_t indent = std::size_t(std::max(context.get_indent() + 2, 0));
    for (int i = 0; i < list.get_n_attrs(); ++i) {
        const sAttribute* attr = list.get_attr(i);
        // An attribute of this class without an alias holds the value it writes; any other
        // writes its own line. The same type information tells the class at once (where a
        // class's information may stand twice in a program, the other copy's attributes write
        // their own lines, alike).
        const sWritableContext::LineStart* start = nullptr;
        if (&typeid(*attr) == &typeid(sAttribute) && !static_cast<const char*>(attr->get_alias()))
            start = context.line_start(attr->get_key());
        if (!start) {
            attr->write(context);
            continue;
        }
        write_keyed_line(context, indent, *start, attr->get_value());
    }
}

// Besides the three entities every reader knows, a value is kept on its one line (line ends as
// character references: the reader joins lines with CR LF and drops empty ones), a leading "%" is
// not taken for a comment, and a value of blanks alone is not skipped as white space before the
// stop tag. Other values are written as they always were.
void append_value_text(std::string& out, const char* text)
{
    if (!text)
        return;
    const std::size_t n = std::strlen(text);
    const std::size_t old_size = out.size();
    out.resize(old_size + value_byte_room * n + value_text_slack);
    char* const begin = out.data() + old_size;
    out.resize(old_size + std::size_t(put_value_text(begin, text, n) - begin));
}

int sAttributeWriter::test(sAttribute* attr)
{
    return !written || !written->contains(attr->get_key());
}

void sAttributeWriter::process(sAttribute* attr)
{
    if (written)
        written->insert(attr->get_key());
    attr->write(*context);
}

int sViewAttributeWriter::test(sAttribute* attr)
{
    return sAttributeWriter::test(attr) && attr->has_view(view);
}

int sChangedAttributeWriter::test(sAttribute* attr)
{
    return sViewAttributeWriter::test(attr) && attr->has_changed(threshold);
}

void sAttribute::get_line_parts(LineParts& parts, int with_view, int with_alias,
                                sAttributes* context) const
{
    if (const char* key_text = key) {
        parts.key = key_text;
        parts.key_length = std::strlen(key_text);
    }
    const char* alias_text = get_alias();
    if (with_alias && alias_text) {
        parts.alias = alias_text;
        parts.alias_length = std::strlen(alias_text);
    }
    if (with_view) {
        // The view is written only where reading it back through the default would not give it.
        const sAttributes* defaults = group ? group->get_post_attribs() : nullptr;
        const sAttribute* inherited = defaults ? defaults->find(key, 1) : nullptr;
        const long view = get_view();
        if (!inherited || inherited->get_view() != view) {
            char* const begin = parts.view_text;
            const auto made = std::to_chars(begin, begin + sizeof parts.view_text, view);
            parts.view = begin;
            parts.view_length = std::size_t(made.ptr - begin);
        }
    }
    if (const char* value_text = get_value(context).get_pointer()) {
        // Most values are written as they stand: one scan finds their length.
        parts.value = value_text;
        parts.value_length = plain_length(value_text);
        parts.value_plain = !value_text[parts.value_length] && !needs_guard(value_text);
        if (value_text[parts.value_length])
            parts.value_length += std::strlen(value_text + parts.value_length);
    }
}

std::size_t sAttribute::line_room(const LineParts& parts)
{
    // "<atr", each pair as ` name="..."` with every byte escaped, ">", the value, "</atr>".
    std::size_t room = 4 + 1 + (parts.value_plain ? 1 : value_byte_room) * parts.value_length + 6;
    if (parts.key)
        room += 6 + 2 + 2 * parts.key_length;
    if (parts.alias)
        room += 7 + 2 + 2 * parts.alias_length;
    if (parts.view)
        room += 6 + 2 + 2 * parts.view_length;
    return room;
}

char* sAttribute::put_line(char* out, const LineParts& parts)
{
    out = put_text(out, "<atr", 4);
    if (parts.key) {
        out = put_text(out, " name=", 6);
        out = put_quoted(out, parts.key, parts.key_length);
    }
    if (parts.alias) {
        out = put_text(out, " alias=", 7);
        out = put_quoted(out, parts.alias, parts.alias_length);
    }
    if (parts.view) {
        out = put_text(out, " view=", 6);
        out = put_quoted(out, parts.view, parts.view_length);
    }
    *out++ = '>';
    if (parts.value_plain)
        out = put_text(out, parts.value, parts.value_length);
    else if (parts.value)
        out = put_value_text(out, parts.value, parts.value_length);
    return put_text(out, "</atr>", 6);
}

void sAttribute::write(std::ostream& out, int with_view, int with_alias, sAttributes* context) const
{
    LineParts parts;
    get_line_parts(parts, with_view, with_alias, context);
    std::string line(line_room(parts), '\0');
    const char* const end = put_line(line.data(), parts);
    out.write(line.data(), end - line.data());
}

void sAttribute::write(sWritableContext& context) const
{
    // The whole line is made in the context's room and goes to the stream in one write: the
    // writer spends its time on the text, not on stream calls or temporary strings.
    const std::size_t indent = std::size_t(std::max(context.get_indent() + 2, 0));
    const char* alias_text = get_alias();
    if (!context.with_view && !(context.with_alias && alias_text)) {
        // Most lines carry a key and a value alone: the key's part is made once per tree, and a
        // value is scanned once for the bytes written otherwise than as they stand.
        if (const sWritableContext::LineStart* start = context.line_start(key)) {
            // An attribute of this class without an alias holds the value it writes.
            const sValue& value_written = !alias_text && typeid(*this) == typeid(sAttribute)
                                              ? value
                                              : get_value(context.current);
            write_keyed_line(context, indent, *start, value_written);
            return;
        }
    }
    LineParts parts;
    get_line_parts(parts, context.with_view, context.with_alias, context.current);
    char* out = context.line_room(indent + sWritableContext::indent_room + line_room(parts) + 1);
    out = put_line(sWritableContext::put_indent(out, indent), parts);
    *out++ = '\n';
    context.write_line(out);
}
