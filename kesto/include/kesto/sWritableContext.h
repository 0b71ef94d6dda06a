#pragma once

#include <kesto/sElement.h>

#include <algorithm>
#include <cstddef>
#include <iosfwd>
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
    sWritableContext(const sWritableContext&) = default;
    sWritableContext& operator=(const sWritableContext&) = delete;
    virtual ~sWritableContext() = default;

    // One step deeper, for the children of the element being written.
    virtual void indent() { indentation += step; }
    virtual void unindent() { indentation -= step; }
    // Has the element write one stage through the do_write overload of this context's kind.
    virtual void dispatch_write(sElement* e, sElement::iostage stage, void* cookie);

    operator std::ostream&() const { return out; }
    std::ostream& stream() const { return out; }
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
    void write_line() { put(line.data(), line.size()); }
    // Room for a line of at most n bytes, made in place; it keeps its size from line to line.
    char* line_room(std::size_t n)
    {
        if (room.size() < n)
            room.resize(std::max(n, 2 * room.size()));
        return room.data();
    }
    // Writes the line made in that room, up to `end`, as ostream::write would.
    void write_line(const char* end) { put(room.data(), std::size_t(end - room.data())); }

protected:
    std::ostream& out; // not owned
    int indentation = 0;

private:
    void put(const char* text, std::size_t n);

    std::string line;
    std::string room;
};
