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
    // Room for a line of at most n bytes, made in place after the lines held. Nothing may go to
    // the stream (stream()) between taking the room and write_line(end).
    char* line_room(std::size_t n)
    {
        if (held_room < n_held + n)
            grow_held(n_held + n);
        return held.get() + n_held;
    }
    // Writes the line made in that room, up to `end`, as ostream::write would. While a tree is
    // written (hold_lines), lines are held and go to the stream many at once.
    void write_line(const char* end)
    {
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
        const sString* key = nullptr; // null: the slot is free
        std::uint32_t length = 0;
        char text[52];
    };
    // That start for a key while lines are held (the keys of one tree stay interned while it is
    // written), made once per key; null for the null key, for a key too long for a slot and
    // while no lines are held.
    const LineStart* line_start(const sKey& key)
    {
        const sString* interned = key;
        if (line_starts && interned) {
            LineStart* pair = line_starts.get() + line_start_pair(interned);
            if (pair[0].key == interned)
                return pair;
            if (pair[1].key == interned)
                return pair + 1;
        }
        return make_line_start(key);
    }

protected:
    std::ostream& out; // not owned
    int indentation = 0;

private:
    // The most bytes held before they go to the stream.
    static constexpr std::size_t held_bytes = 32 * 1024;

    // Writes the lines held, as ostream::write would.
    void flush() const;

    std::string line;
    // Makes held at least n bytes, keeping its lines: room for a batch of lines at once, and
    // bytes that are written before they are read are not cleared first.
    void grow_held(std::size_t n);
    std::unique_ptr<char[]> held;   // the lines not yet written, then room for more
    std::size_t held_room = 0;      // the bytes of held
    mutable std::size_t n_held = 0; // the bytes of held that are lines
    bool holding = false;
    // The starts of attribute lines met in the tree being written, in pairs of slots chosen by a
    // hash of the key's address, the one made last first; freed when the tree is written.
    static constexpr std::size_t n_line_starts = 256;
    static std::size_t line_start_pair(const sString* key)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(key);
        return ((address >> 4) ^ (address >> 12)) & (n_line_starts - 2);
    }
    const LineStart* make_line_start(const sKey& key);
    std::unique_ptr<LineStart[]> line_starts;
};
