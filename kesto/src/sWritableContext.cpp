#include <kesto/sWritableContext.h>

#include <kesto/TagLexer.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <ostream>
#include <streambuf>

void sWritableContext::dispatch_write(sElement* e, sElement::iostage stage, void* cookie)
{
    e->do_write(this, stage, cookie);
}

sWritableContext::sWritableContext(const sWritableContext& other)
    : step(other.step), with_view(other.with_view), with_alias(other.with_alias),
      current(other.current), out(other.out), indentation(other.indentation)
{
}

sWritableContext::~sWritableContext()
{
    flush();
}

void sWritableContext::write_line()
{
    char* room = line_room(line.size());
    std::memcpy(room, line.data(), line.size());
    write_line(room + line.size());
}

namespace {

// The stream's guard object is worth leaving out where it would do nothing (a good stream, tied
// to none, not flushed after each output).
bool needs_no_guard(const std::ostream& out)
{
    return out.good() && !out.tie() && !(out.flags() & std::ios::unitbuf);
}

// The put area of a stream buffer, in which sputc and sputn place the bytes they are given
// before the buffer passes them on: lines made there cost no copy of their own.
struct PutArea : std::streambuf
{
    static char* next(std::streambuf& buffer) { return (buffer.*&PutArea::pptr)(); }
    static char* end(std::streambuf& buffer) { return (buffer.*&PutArea::epptr)(); }
    // The end of what can be read from the buffer's get area.
    static char* read_end(std::streambuf& buffer) { return (buffer.*&PutArea::egptr)(); }
    static void advance(std::streambuf& buffer, int n) { (buffer.*&PutArea::pbump)(n); }
};

// The least room in a stream buffer worth taking for lines.
constexpr std::size_t least_put_room = 4096;

} // namespace

void sWritableContext::end_put() const
{
    if (!put_next)
        return;
    std::streambuf& buffer = *out.rdbuf();
    PutArea::advance(buffer, int(put_next - PutArea::next(buffer)));
    put_next = nullptr;
    put_end = nullptr;
}

void sWritableContext::begin_put()
{
    if (!holding || n_held || !needs_no_guard(out))
        return;
    std::streambuf& buffer = *out.rdbuf();
    char* const next = PutArea::next(buffer);
    char* const end = PutArea::end(buffer);
    // A line is made in more room than it keeps: the bytes after it must be no text that the
    // buffer still holds to be read (as in a string stream given text to overwrite).
    char* const read_end = PutArea::read_end(buffer);
    if (!next || std::size_t(end - next) < least_put_room || (read_end > next && read_end <= end))
        return;
    put_next = next;
    // pbump takes an int: the room taken is never more than one can count.
    put_end = next + std::min<std::size_t>(std::size_t(end - next), std::size_t(INT_MAX));
}

char* sWritableContext::held_room_for(std::size_t n)
{
    if (put_next) {
        // The buffer's room is used up: the lines go to the stream through held, whose batch
        // lets the buffer grow or pass them on, and then the buffer's room is taken again.
        end_put();
    } else {
        begin_put();
        if (std::size_t(put_end - put_next) >= n)
            return put_next;
        end_put();
    }
    if (held_room < n_held + n)
        grow_held(n_held + n);
    return held.get() + n_held;
}

void sWritableContext::flush() const
{
    end_put();
    if (!n_held)
        return;
    const auto n = std::streamsize(n_held);
    n_held = 0;
    if (needs_no_guard(out)) {
        if (out.rdbuf()->sputn(held.get(), n) != n)
            out.setstate(std::ios::badbit);
        return;
    }
    out.write(held.get(), n);
}

void sWritableContext::grow_held(std::size_t n)
{
    // A batch goes to the stream once it reaches held_bytes: room for that and a line more
    // is seldom outgrown.
    const std::size_t room = std::max({n, 2 * held_room, held_bytes + 4096});
    std::unique_ptr<char[]> grown(new char[room]);
    if (n_held)
        std::memcpy(grown.get(), held.get(), n_held);
    held = std::move(grown);
    held_room = room;
}

void sWritableContext::release_lines()
{
    holding = false;
    flush();
    // Another tree may hold other keys at the addresses of this one's.
    line_starts.reset();
    line_start_slots.reset();
    n_line_starts = 0;
    line_starts_room = 0;
}

const sWritableContext::LineStart* sWritableContext::make_line_start(const sKey& key)
{
    const sString* interned = key;
    if (!interned || !holding || n_line_starts == max_line_starts)
        return nullptr;
    static constexpr char head[] = "<atr name=";
    const char* text = key;
    const std::size_t n = std::strlen(text);
    // Each byte of the key quoted takes at most two.
    if (sizeof head - 1 + 2 + 2 * n + 1 > sizeof(LineStart::text))
        return nullptr;
    if (!line_start_slots)
        line_start_slots.reset(new std::uint16_t[n_line_start_slots]());
    if (n_line_starts == line_starts_room) {
        // Room for the starts of the keys met so far and as many more: a tree of few keys takes
        // little. The starts are written before they are read: none needs clearing.
        line_starts_room = std::max<std::size_t>(2 * line_starts_room, 32);
        std::unique_ptr<LineStart[]> grown(new LineStart[line_starts_room]);
        if (n_line_starts)
            std::memcpy(grown.get(), line_starts.get(), n_line_starts * sizeof(LineStart));
        line_starts = std::move(grown);
    }
    std::size_t at = line_start_slot(interned);
    while (line_start_slots[at])
        at = (at + 1) & (n_line_start_slots - 1);
    LineStart& start = line_starts[n_line_starts];
    std::memcpy(start.text, head, sizeof head - 1);
    char* end = put_quoted(start.text + sizeof head - 1, text, n);
    *end++ = '>';
    start.length = std::uint32_t(end - start.text);
    start.key = interned;
    line_start_slots[at] = std::uint16_t(++n_line_starts);
    return &start;
}
