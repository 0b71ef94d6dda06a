#pragma once

#include <kesto/sElementFunction.h>

#include <iosfwd>

class sElement;
class sType;
class sWritableContext;

// Writes each element it is applied to, with its subtree, through the context. Refers to the
// context; owns nothing.
class sElementWriter : public sElementFunction
{
public:
    explicit sElementWriter(sWritableContext* context) : context(context) {}
    sElementWriter(const sElementWriter&) = default;

    void process(sElement* child) override;

    // Why a write of the element's tree from its top would be refused, before anything is
    // written: a tree nested deeper than the reader reads back, or a type whose name would not
    // read back as itself in a tag (is_tag_name; `bad_type`, when given, gets that type).
    enum Refusal { writable, too_deep, not_a_tag_name };
    static Refusal refusal_of(const sElement& element, sType* bad_type = nullptr);

protected:
    sWritableContext* context; // not owned
};

// Writes the element and its subtree in tagged text with a plain context: indentation 0, no view
// and no alias pairs. A tree that would not be read back whole (sElementWriter::refusal_of) sets
// the failbit and writes nothing.
std::ostream& operator<<(std::ostream& out, sElement& element);
