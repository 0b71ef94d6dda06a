#pragma once

#include <kesto/sElement.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string>

// Where and how an element tree is written: the stream, the indentation and the optional pairs of
// the attribute lines. Each element writes itself in stages that the context dispatches
// (dispatch_write), so that derived contexts can filter what is written. Refers to the stream and
// to the element being written; owns neither.
class sWritableContext
{
public:
    // Indentation 0, step 2, no view and no alias pairs.
    explicit sWritableContext(std::ostream& out) : out(out) {}
    sWritableContext(std::ostream& out, int indent) : out(out), indentation(indent) {}
    // The same stream and settings; none of the other's held lines.
    sWritableContext(const sWritableContext& other);
    sWritableContext& operator=(const sWritableContext&) = delete;
    // Writes the lines still held.
    virtual ~sWritableContext();

    // One step deeper, for the children of the element being written.
    virtual void indent() { indentation += step; }
    virtual void unindent() { indentation -= step; }
    // Has the element write one stage through the do_write overload of this context's kind.
    virtual void dispatch_write(sElement* e, sElement::iostage stage, void* cookie);

    // The stream, after the lines held for it: what is written to it directly comes after them.
    operator std::ostream&() const { return stream(); }
    std::ostream& stream() const
    {
        flush();
        return out;
    }
    // The current indentation in blanks.
    int get_indent() const { return indentation; }

    int step = 2;                // blanks per level
    int with_view = 0;           // non-zero: attribute lines carry their view where it matters
    int with_alias = 0;          // non-zero: attribute lines carry their alias
    sElement* current = nullptr; // not owned; the element being written, null outside a write

    // The emptied buffer in which the writers make a line before it goes to the stream at once;
    // it keeps its room from line to line.
    std::string& take_line()
    {
        line.clear();
        return line;
    }
    // Writes that line to the stream as ostream::write would.
    void write_line();
    // Room for a line of at most n bytes, made in place after the lines written before. Nothing
    // may go to the stream (stream()) between taking the room and write_line(end).
    char* line_room(std::size_t n)
    {
        if (std::size_t(put_end - put_next) >= n)
            return put_next;
        // Once lines are held, the next ones are held after them until they go to the stream.
        if (n_held && held_room >= n_held + n)
            return held.get() + n_held;
        return held_room_for(n);
    }
    // Writes the line made in that room, up to `end`, as ostream::write would. While a tree is
    // written (hold_lines), lines are made in the stream buffer's own room where it has enough,
    // else held and sent to the stream many at once.
    void write_line(const char* end)
    {
        if (put_next) {
            put_next = const_cast<char*>(end);
            return;
        }
        n_held = std::size_t(end - held.get());
        if (!holding || n_held >= held_bytes)
            flush();
    }
    // Holds the lines from here until release_lines, which writes them.
    void hold_lines() { holding = true; }
    void release_lines();

    // The bytes an indentation of up to indent_room blanks may take in a line's room: put_indent
    // copies that many at once.
    static constexpr std::size_t indent_room = 32;
    // Makes n blanks at out, which has room for max(n, indent_room) bytes; returns their end.
    static char* put_indent(char* out, std::size_t n)
    {
        static constexpr char blanks[indent_room + 1] = "                                ";
        if (n <= indent_room)
            std::memcpy(out, blanks, indent_room); // a copy of fixed size costs no call
        else
            std::memset(out, ' ', n);
        return out + n;
    }

    // The start of a key's attribute line, `<atr name="key">` with the key quoted.
    struct LineStart
    {
        const sString* key; // the interned key
        std::uint32_t length;
        char text[52];
    };
    // That start for a key while lines are held (the keys of one tree stay interned while it is
    // written), made once per key; null for the null key, for a key too long for a slot, once
    // max_line_starts keys have their starts and while no lines are held. The start stays where
    // it is only until the next key's start is made (the starts then may move): use it at once.
    const LineStart* line_start(const sKey& key)
    {
        const sString* interned = key;
        if (line_start_slots && interned) {
            // Most keys find their start at the first slot they look at: the branch is taken
            // alike for every line.
            for (std::size_t at = line_start_slot(interned);;
                 at = (at + 1) & (n_line_start_slots - 1)) {
                const std::uint16_t made = line_start_slots[at];
                if (!made)
                    break;
                const LineStart& start = line_starts[made - 1];
                if (start.key == interned)
                    return &start;
            }
        }
        return make_line_start(key);
    }

protected:
    std::ostream& out; // not owned
    int indentation = 0;

private:
    // The most bytes held before they go to the stream.
    static constexpr std::size_t held_bytes = 32 * 1024;

    // Writes the lines held, as ostream::write would; lines made in the stream buffer's room
    // are handed to it first.
    void flush() const;
    // The room for n bytes where the stream buffer's own room is too small or not taken: that
    // room, once nothing is held and it has enough, else room after the lines held.
    char* held_room_for(std::size_t n);
    // Hands the lines made in the stream buffer's room to it and stops making them there.
    void end_put() const;
    // Takes the stream buffer's room for the next lines where lines are held, the stream may be
    // written without its guard (as flush) and what lies in that room is no text of the buffer's.
    void begin_put();
    // While lines are made in the stream buffer's room: the end of those made (null otherwise),
    // and the end of that room.
    mutable char* put_next = nullptr;
    mutable char* put_end = nullptr;

    std::string line;
    // Makes held at least n bytes, keeping its lines: room for a batch of lines at once, and
    // bytes that are written before they are read are not cleared first.
    void grow_held(std::size_t n);
    std::unique_ptr<char[]> held;   // the lines not yet written, then room for more
    std::size_t held_room = 0;      // the bytes of held
    mutable std::size_t n_held = 0; // the bytes of held that are lines
    bool holding = false;
    // The starts of attribute lines met in the tree being written, in the order they were made,
    // and the slots that find them, each the start's index + 1 (0: free), chosen by a hash of the
    // key's address and the free slots after it; freed when the tree is written.
    static constexpr int line_start_slot_bits = 11;
    static constexpr std::size_t n_line_start_slots = std::size_t(1) << line_start_slot_bits;
    static constexpr std::size_t max_line_starts = n_line_start_slots / 4;
    static std::size_t line_start_slot(const sString* key)
    {
        const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        return std::size_t((address * 0x9E3779B97F4A7C15u) >> (64 - line_start_slot_bits));
    }
    const LineStart* make_line_start(const sKey& key);
    std::unique_ptr<LineStart[]> line_starts;
    std::size_t n_line_starts = 0;
    std::size_t line_starts_room = 0;
    std::unique_ptr<std::uint16_t[]> line_start_slots;
};
