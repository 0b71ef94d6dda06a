#pragma once

#include <model/bus/NonCopyable.h>

#include <kesto/sElementFunction.h>

#include <memory_resource>
#include <unordered_map>

// Builds a parallel tree: for each visited source element it makes an element (create) and hangs
// it under the made element of the source's nearest made ancestor, or under root. Applied to an
// element and its subtree, parents first (apply_and_recurse), it rebuilds the whole subtree
// under root. Derived builders decide what is made (create) and what is done with each pair
// (post_build).
//
// The made elements belong to the tree they are inserted into; the builder only maps to them.
class sBuilder : public sElementFunction, NonCopyable
{
public:
    // `root` (not owned) receives the made elements that have no made ancestor.
    explicit sBuilder(sElement* root);
    ~sBuilder() override;

    void process(sElement* source) override;

    // The element to make for the source, owned by the caller; the base makes none (null).
    virtual sElement* create(sElement* source);
    // The made element of the source's nearest ancestor that made one; null when none did.
    virtual sElement* find_built_parent(sElement* source);
    // Told each source and the element made for it; the base does nothing.
    virtual void post_build(sElement* source, sElement* made);

    // The element made for the source, null when none.
    sElement* get_built(sElement* source) const;

protected:
    // Where the map's entries live: they are only added, and all go with the builder, so that
    // the entries of a large tree cost the heap neither a call each nor a free each.
    std::pmr::monotonic_buffer_resource entries;
    // Source to made element; owns neither. Hashed: a work tree of ten thousand nodes is built
    // with a look-up and an entry per node, which a balanced tree pays for in compares and
    // rebalancing.
    std::pmr::unordered_map<const sElement*, sElement*> built{&entries};
    sElement* root; // not owned
};
