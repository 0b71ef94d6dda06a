#pragma once

#include <kesto/sElementFunction.h>

class CoreObject;
class sValue;

// Visits the members of a meta element that declare temporary objects ("temporary_object" 1):
// children that the metamodel declares for an object type and whose values come from the object
// itself (its help text, a URL, its sub-applications).
class sTempObjectVisitor : public sElementFunction
{
public:
    // `object` (not owned) is the core object whose temporary children are handled.
    explicit sTempObjectVisitor(CoreObject* object);

    int test(sElement* meta_child) override;

    // A value counts as set when it is not empty and its text is not "0".
    static bool is_set(const sValue& value);
    // Makes child the first child of parent, keeping the order of the others: takes them all out
    // (the last first), inserts child and puts them back. False when parent refused child, which
    // stays the caller's; a former child that parent refuses to take back is deleted.
    static bool insert_first(sElement* parent, sElement* child);

protected:
    CoreObject* object; // not owned
};
