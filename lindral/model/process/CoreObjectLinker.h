#pragma once

#include <model/process/MemberIndex.h>

#include <kesto/sElementFunction.h>

class lxObject;

// Links every diagram object that names an object type to its core object, and makes a
// temporary core object for one that has none, so that opening it does something sensible.
class CoreObjectLinker : public sElementFunction
{
public:
    // `context` (not owned) is handed to every link_core_object call.
    explicit CoreObjectLinker(sElement* context);

    int test(sElement* element) override;
    void process(sElement* element) override;

    // Makes, inserts and links the temporary core object of the element; false when none is
    // made (a property without content, a kind that stands for no object, no parent object).
    static bool make_temporary(lxObject* element);

private:
    // The pass looks its symbols up through an index of its own.
    MemberIndex index;
    ScopedService<MemberIndex*> installed{member_index(), &index};
    sElement* context;           // not owned
    lxObject* current = nullptr; // not owned; set by test
};
