#pragma once

#include <kesto/RefCount.h>

#include <iosfwd>

// A piece of tagged text that the reader cuts from a line. Tokens are shared by counted handles
// (LifeLine<TagToken>, LifeLine<DataToken>): the last handle to let go deletes the token.
class Token : public SmartRefCount
{
public:
    // Consumes the token's text from `text`; returns the position after what was consumed.
    virtual const char* parse(const char* text) { return text; }
    // Writes the token as tagged text.
    virtual void write(std::ostream& out) {}

    // Identity.
    bool operator==(const Token& other) const { return this == &other; }
};
