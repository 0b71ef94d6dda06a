#pragma once

#include <kesto/sElementFunction.h>

class sAttributes;

// A pass over the work tree that shows or hides nodes by the view's flags.
class lxFlagsFilter : public sElementFunction
{
public:
    // `flags` is not owned; a pass without flags changes nothing.
    explicit lxFlagsFilter(sAttributes* flags) : flags(flags) {}

protected:
    sAttributes* flags; // not owned
};

// Shows or hides each work-tree node by the flag of its "object_type" ("help" for every kind of
// help) and marks the node's core object "filtered" accordingly. Other elements are skipped.
class lxFilterFunction : public lxFlagsFilter
{
public:
    using lxFlagsFilter::lxFlagsFilter;

    void process(sElement* element) override;
};
