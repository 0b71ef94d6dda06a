#include <kesto/sWritableContext.h>

#include <cstring>
#include <ostream>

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

void sWritableContext::flush() const
{
    if (!n_held)
        return;
    // The stream's guard object is worth leaving out where it would do nothing (a good stream,
    // tied to none, not flushed after each output).
    const auto n = std::streamsize(n_held);
    n_held = 0;
    if (out.good() && !out.tie() && !(out.flags() & std::ios::unitbuf)) {
        if (out.rdbuf()->sputn(held.data(), n) != n)
            out.setstate(std::ios::badbit);
        return;
    }
    out.write(held.data(), n);
}
