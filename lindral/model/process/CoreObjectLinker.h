#pragma once

#include <model/process/MemberIndex.h>

#include <kesto/sElementFunction.h>
#include <kesto/sType.h>
#include <kesto/sValue.h>

class CoreObject;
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
    // What a temporary activity takes from its parent core object: the same for all the
    // parent's symbols, so read once for each parent in a pass (none changes its parent's
    // values while the pass runs).
    struct ParentValues
    {
        const CoreObject* parent = nullptr; // not owned
        sValue process_id;
        sValue proc_vers;
    };
    // Whether elements of a type stand for no object of their own, asked once for each type.
    struct KindAnswer
    {
        sType type;
        bool asked = false;
        bool none = false;
    };
    static bool make_temporary(lxObject* element, ParentValues* known, KindAnswer* kind);
    // Whether the definitions of an element that holds no object type of its own name one.
    struct InheritedType
    {
        const sElement* definition = nullptr; // not owned
        bool named = false;
    };

    // The pass looks its symbols up through an index of its own.
    MemberIndex index;
    ScopedService<MemberIndex*> installed{member_index(), &index};
    sElement* context;           // not owned
    lxObject* current = nullptr; // not owned; set by test
    ParentValues parent_values;
    KindAnswer last_kind;
    InheritedType inherited_type;
};
