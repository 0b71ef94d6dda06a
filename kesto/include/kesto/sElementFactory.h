#pragma once

#include <kesto/sFactory.h>

class sAttribute;

// The element factory of the store: "atr" and "alias" tags are attributes, and an element can be
// made from a default element, falling back on it and, on request, given a parallel copy of its
// child structure. Derived factories return their own classes from do_create_element.
class sElementFactory : public sFactory
{
public:
    // "atr" and "alias", in any case.
    bool is_attribute(const char* name) override;
    // do_create_element, then the type set on what it made.
    sElement* create_element(const sType& type) override;

    // An element of the type falling back on def; with copy_structure, def's children are
    // mirrored below it, each new element falling back on the one it mirrors. Null when none was
    // made. The caller owns the element.
    sElement* create_element(const sType& type, sElement* def, int copy_structure);
    // A new attribute for an "atr" tag, else null (also for "alias"). The caller owns it.
    sAttribute* create_attribute(const char* name);

    // Allocates the element; the base makes a plain sElement of the type.
    virtual sElement* do_create_element(const sType& type);
    // Adds to dst, for each child of src in order, an element made from that child (see the
    // three-argument create_element); with deep the whole subtree is mirrored, else one level.
    // No attribute is copied: the new elements inherit them through their fallbacks.
    virtual void do_copy_structure(sElement* dst, sElement* src, int deep);
};
