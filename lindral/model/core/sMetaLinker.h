#pragma once

#include <kesto/sElementFunction.h>

// Links elements to their definitions in the metamodel: each visited element falls back (its
// post-fallback) on the first member of its meta container whose type is of the element's type,
// or on nothing. The meta container of the first visited element's siblings is meta_root; that
// of every other element is its parent's meta element. Apply it parents first.
class sMetaLinker : public sElementFunction
{
public:
    // `meta_root` (not owned) holds the definitions for the children of the first visited
    // element's parent; null takes that parent's own meta element.
    explicit sMetaLinker(sElement* meta_root);

    void process(sElement* element) override;

protected:
    sElement* meta_root;              // not owned
    sElement* start_parent = nullptr; // not owned; the parent of the first visited element
    bool started = false;             // whether start_parent is known
};
