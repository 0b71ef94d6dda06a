#pragma once

#include <model/core/sTempObjectVisitor.h>

// Creates or refreshes one temporary child of the object per declaring meta member whose linked
// value ("link.name") the object has set. A new child goes in front of all others, linked to the
// metamodel. An unset value leaves an existing temporary child alone.
class sTempObjectInserter : public sTempObjectVisitor
{
public:
    explicit sTempObjectInserter(CoreObject* object);

    void process(sElement* meta_child) override;
};
