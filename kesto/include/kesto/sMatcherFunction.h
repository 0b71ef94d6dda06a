#pragma once

#include <kesto/Avl.h>
#include <kesto/sElementFunction.h>

// Pairs each element of a tree with its counterpart in another tree (the counter tree). Run it
// with recurse or apply_and_recurse, so that a parent is matched before its children: each
// element's counterpart is looked for among the children of its parent's counterpart, and for
// the children of the start element among the children of counter_root. Derived classes create
// missing counterparts (counterpart_not_found), match by other means (do_locate_counterpart) and
// act on each pair (process(e, c)).
class sMatcherFunction : public sElementFunction
{
public:
    using Map = Avl<sElement*, sElement*>;

    // Records into a map of its own.
    explicit sMatcherFunction(sElement* counter_root);
    // Records into the caller's map, which it does not own.
    sMatcherFunction(sElement* counter_root, Map* map);
    sMatcherFunction(const sMatcherFunction&) = delete;
    sMatcherFunction& operator=(const sMatcherFunction&) = delete;
    ~sMatcherFunction() override;

    // Locates the element's counterpart and records the pair (the first pair of an element is
    // kept), then tells process(e, c).
    void process(sElement* e) override;

    // The element to record for e when its counterpart c was found; the base records c.
    virtual sElement* counterpart_found(sElement* e, sElement* c);
    // The element to record when none was found (null records nothing); the base records e.
    virtual sElement* counterpart_not_found(sElement* e);
    // The element whose counterpart holds e's counterpart: e's parent.
    virtual sElement* get_context(sElement* e);
    // The element recorded for the context; counter_root when there is none.
    virtual sElement* locate_countercontext(sElement* context);
    // The first child of countercontext of e's type (or derived from it); null when none.
    virtual sElement* do_locate_counterpart(sElement* e, sElement* countercontext);
    virtual sElement* locate_counterpart(sElement* e);
    // Told each recorded pair.
    virtual void process(sElement* e, sElement* c);

    Map* get_map() const { return map; }

protected:
    Map* map; // owned when owns_map is set
    int owns_map;
    sElement* counter_root; // not owned
};
