#pragma once

#include <kesto/sElementFunction.h>

#include <iosfwd>

class sElement;
class sWritableContext;

// Writes each element it is applied to, with its subtree, through the context. Refers to the
// context; owns nothing.
class sElementWriter : public sElementFunction
{
public:
    explicit sElementWriter(sWritableContext* context) : context(context) {}
    sElementWriter(const sElementWriter&) = default;

    void process(sElement* child) override;

protected:
    sWritableContext* context; // not owned
};

// Writes the element and its subtree in tagged text with a plain context: indentation 0, no view
// and no alias pairs. A tree too deep to be read back whole sets the failbit and writes nothing.
std::ostream& operator<<(std::ostream& out, sElement& element);
