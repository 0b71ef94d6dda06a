#include <kesto/sWritableContext.h>

#include <ostream>

void sWritableContext::dispatch_write(sElement* e, sElement::iostage stage, void* cookie)
{
    e->do_write(this, stage, cookie);
}

void sWritableContext::put(const char* text, std::size_t size)
{
    // A line per attribute: the stream's guard object is worth leaving out where it would do
    // nothing (a good stream, tied to none, not flushed after each output).
    const auto n = std::streamsize(size);
    if (out.good() && !out.tie() && !(out.flags() & std::ios::unitbuf)) {
        if (out.rdbuf()->sputn(text, n) != n)
            out.setstate(std::ios::badbit);
        return;
    }
    out.write(text, n);
}
