#include <kesto/TagLexer.h>

#include "AsciiSpace.h"

#include <cstring>
#include <ostream>

namespace {

// What a byte is to tokenize: one table lookup per byte instead of a search of the separator
// and stop lists.
enum : unsigned char { plain = 0, space = 1, separator = 2, stop = 4, quote = 8, end = 16 };

struct ByteClasses
{
    unsigned char of[256] = {};

    ByteClasses(const char* separators, const char* stops)
    {
        for (const char* c = " \t\n\v\f\r"; *c; ++c)
            of[static_cast<unsigned char>(*c)] |= space;
        // A character in both lists is a stop first, as the walk below asks in that order.
        for (const char* c = separators; c && *c; ++c)
            of[static_cast<unsigned char>(*c)] |= separator;
        for (const char* c = stops; c && *c; ++c)
            of[static_cast<unsigned char>(*c)] |= stop;
        of[static_cast<unsigned char>('"')] |= quote;
        of[0] = end;
    }
    unsigned char operator()(char c) const { return of[static_cast<unsigned char>(c)]; }
};

char unescape(char c)
{
    switch (c) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return c;
    }
}

// Undoes the quoting of the string at `src` into `put` (a callable taking a char and answering
// whether there was room). Returns the position of the closing quote or of the end of the text,
// or null when `put` ran out of room.
template <class Put> const char* unquote(const char* src, Put&& put)
{
    const char* p = src;
    if (*p == '"')
        ++p;
    while (*p && *p != '"') {
        char c = *p++;
        if (c == '\\') {
            // A backslash at the very end escapes nothing; never step over the NUL.
            if (!*p)
                break;
            c = unescape(*p++);
        }
        if (!put(c))
            return nullptr;
    }
    return p;
}

// Writes items into a caller's fixed buffer. One byte is always kept for the NUL that ends the
// list, and an item that does not fit is taken back whole, so the list stays well formed.
class BufferSink
{
public:
    BufferSink(char* out, std::size_t size) : out(out), size(size) {}

    bool put(char c)
    {
        if (pos + 1 >= size)
            return false;
        out[pos++] = c;
        return true;
    }
    bool put(const char* run, std::size_t n)
    {
        if (pos + n >= size)
            return false;
        std::memcpy(out + pos, run, n);
        pos += n;
        return true;
    }
    bool begin_item(char mark)
    {
        item_start = pos;
        return put(mark);
    }
    bool end_item() { return put('\0'); }
    void finish() { out[pos] = '\0'; }
    void fail()
    {
        pos = item_start;
        finish();
    }
    void quoted() {}

private:
    char* out;
    std::size_t size;
    std::size_t pos = 0;
    std::size_t item_start = 0;
};

class StringSink
{
public:
    explicit StringSink(std::string& out) : out(out) { out.clear(); }

    bool put(char c)
    {
        out.push_back(c);
        return true;
    }
    bool put(const char* run, std::size_t n)
    {
        out.append(run, n);
        return true;
    }
    bool begin_item(char mark) { return put(mark); }
    bool end_item() { return put('\0'); }
    void finish() { out.push_back('\0'); }
    void fail() {}
    void quoted() {}

private:
    std::string& out;
};

// Hands the items on as they end; a word is made in the caller's string.
class ItemSink
{
public:
    ItemSink(TagItemSink& items, std::string& word) : items(items), word(word) {}

    bool put(char c)
    {
        if (in_word)
            word.push_back(c);
        else
            mark = c;
        return true;
    }
    bool put(const char* run, std::size_t n)
    {
        word.append(run, n);
        return true;
    }
    bool begin_item(char kind)
    {
        in_word = kind == '>';
        if (in_word)
            word.clear();
        return true;
    }
    bool end_item()
    {
        if (in_word)
            items.word(word);
        else
            items.separator(mark);
        in_word = false;
        return true;
    }
    void finish() {}
    void fail() {}
    void quoted() { items.quoted(); }

private:
    TagItemSink& items;
    std::string& word;
    bool in_word = false;
    char mark = 0;
};

template <class Sink>
const char* tokenize_into(Sink& sink, const char* src, const ByteClasses& classes)
{
    bool in_word = false;
    bool separated = false; // a separator item stands since the last word
    const char* p = src;
    auto fail = [&sink]() -> const char* {
        sink.fail();
        return nullptr;
    };
    auto separator_item = [&](char c) {
        separated = true;
        return sink.begin_item('|') && sink.put(c) && sink.end_item();
    };
    for (;;) {
        char c = *p;
        unsigned char kind = classes(c);
        if (kind & end)
            break;
        if ((kind & stop) && (c != '/' || p[1] == '>')) {
            if (in_word && !sink.end_item())
                return fail();
            if (!separator_item(c))
                return fail();
            sink.finish();
            return p;
        }
        if (kind & (space | separator)) {
            bool blank = (kind & space) != 0;
            if (in_word) {
                in_word = false;
                if (!sink.end_item() || !separator_item(blank ? ' ' : c))
                    return fail();
            } else if (!blank && !separated) {
                if (!separator_item(c))
                    return fail();
            }
            ++p;
            continue;
        }
        if (!in_word) {
            if (!sink.begin_item('>'))
                return fail();
            in_word = true;
            separated = false;
        }
        if (!(kind & quote)) {
            // The rest of the run of ordinary bytes goes in one piece. A "/" not before ">" is
            // ordinary too, but ends the run so that the test above sees what follows it.
            const char* run = p++;
            while (classes(*p) == plain)
                ++p;
            if (!sink.put(run, std::size_t(p - run)))
                return fail();
            continue;
        }
        sink.quoted();
        // As unquote, with the runs between escapes copied in one piece.
        const char* close = p + 1;
        for (;;) {
            const char* run = close;
            while (*close && *close != '"' && *close != '\\')
                ++close;
            if (close != run && !sink.put(run, std::size_t(close - run)))
                return fail();
            if (*close != '\\')
                break;
            // A backslash at the very end escapes nothing; never step over the NUL.
            if (!*++close)
                break;
            if (!sink.put(unescape(*close++)))
                return fail();
        }
        if (*close != '"') {
            // An open string runs to the end of the text and ends the list there.
            p = close;
            break;
        }
        p = close + 1;
    }
    if (in_word && !sink.end_item())
        return fail();
    sink.finish();
    return p;
}

// The tag reader's lists, on every tag: their table is made once.
const ByteClasses& tag_classes()
{
    static const ByteClasses classes("<=", ">/");
    return classes;
}

} // namespace

bool is_tag_name(const char* name)
{
    if (!name || *name == '!' || *name == '/')
        return false;
    const ByteClasses& classes = tag_classes();
    const char* p = name;
    for (; *p; ++p) {
        // "/" ends the name only before ">": inside it stands for itself.
        if (*p == '/')
            continue;
        if (classes(*p) != plain)
            return false;
    }
    return p == name || p[-1] != '/';
}

const char* skip_ws(const char* text)
{
    while (kesto_ascii::is_space(*text))
        ++text;
    return text;
}

const char* tokenize(char* out, std::size_t out_size, const char* src, const char* separators,
                     const char* stops)
{
    if (!out || out_size == 0)
        return nullptr;
    BufferSink sink(out, out_size);
    return tokenize_into(sink, src, ByteClasses(separators, stops));
}

const char* tokenize(std::string& out, const char* src, const char* separators, const char* stops)
{
    StringSink sink(out);
    if (separators && stops && std::strcmp(separators, "<=") == 0 && std::strcmp(stops, ">/") == 0)
        return tokenize_into(sink, src, tag_classes());
    return tokenize_into(sink, src, ByteClasses(separators, stops));
}

const char* tokenize(TagItemSink& items, std::string& word, const char* src)
{
    ItemSink sink(items, word);
    return tokenize_into(sink, src, tag_classes());
}

const char* kesto_quoted::qstrcpy(char* dst, const char* src)
{
    char* d = dst;
    const char* end = unquote(src, [&d](char c) {
        *d++ = c;
        return true;
    });
    *d = '\0';
    return end;
}

std::size_t kesto_quoted::qstrlen(const char* src)
{
    std::size_t n = 0;
    int trailing = 0; // continuation bytes still expected for the current UTF-8 character
    unquote(src, [&](char c) {
        auto b = static_cast<unsigned char>(c);
        if (trailing > 0 && (b & 0xC0) == 0x80) {
            --trailing;
            return true;
        }
        ++n;
        trailing = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        return true;
    });
    return n;
}

namespace {

// The escape that stands for c inside a quoted string, or null when c stands for itself.
constexpr const char* quoted_escape(char c)
{
    switch (c) {
    case '\a':
        return "\\a";
    case '\b':
        return "\\b";
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\f':
        return "\\f";
    case '\r':
        return "\\r";
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    default:
        return nullptr;
    }
}

// The bytes that need an escape inside a quoted string, found by a table: most texts have none.
constexpr struct Escaped
{
    bool of[256] = {};
    constexpr Escaped()
    {
        for (int c = 1; c < 256; ++c)
            of[c] = quoted_escape(char(c)) != nullptr;
    }
} escaped;

// Hands the runs of text and the escapes between them, in order, to put(pointer, length).
template <class Put> void quote_runs(const char* text, Put&& put)
{
    const char* run = text;
    const char* p = text;
    for (; *p; ++p) {
        if (!escaped.of[static_cast<unsigned char>(*p)])
            continue;
        if (const char* escape = quoted_escape(*p)) {
            if (p != run)
                put(run, std::size_t(p - run));
            put(escape, 2);
            run = p + 1;
        }
    }
    if (p != run)
        put(run, std::size_t(p - run));
}

} // namespace

void print_quoted(std::ostream& out, const char* text)
{
    out.put('"');
    if (text)
        quote_runs(text, [&out](const char* run, std::size_t n) {
            out.write(run, std::streamsize(n));
        });
    out.put('"');
}

char* put_quoted(char* out, const char* text, std::size_t n)
{
    *out++ = '"';
    for (const char* end = text + n; text != end; ++text) {
        const char c = *text;
        if (!escaped.of[static_cast<unsigned char>(c)]) {
            *out++ = c;
            continue;
        }
        const char* escape = quoted_escape(c);
        *out++ = escape[0];
        *out++ = escape[1];
    }
    *out++ = '"';
    return out;
}

void append_quoted(std::string& out, const char* text)
{
    out.push_back('"');
    if (text)
        quote_runs(text, [&out](const char* run, std::size_t n) { out.append(run, n); });
    out.push_back('"');
}
