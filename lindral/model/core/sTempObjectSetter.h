#pragma once

#include <model/core/sTempObjectVisitor.h>

class sAttributes;

// Copies into a temporary object the values its meta members link ("link.name") from a source
// (the object it stands for): a value set on either side becomes the source's, so an unset
// source value clears a set one.
class sTempObjectSetter : public sTempObjectVisitor
{
public:
    // Neither is owned; the target is kept as the visitor's object.
    sTempObjectSetter(sAttributes* source, CoreObject* target);

    void process(sElement* meta_child) override;

protected:
    sAttributes* source; // not owned
};
