#pragma once

#include <kesto/sElementFunction.h>

class sAttributes;

// Shows or hides each work-tree node by the flag of its "object_type" ("help" for every kind of
// help) and marks the node's core object "filtered" accordingly. Other elements are skipped.
class lxFilterFunction : public sElementFunction
{
public:
    // `flags` is not owned.
    explicit lxFilterFunction(sAttributes* flags);

    void process(sElement* element) override;

protected:
    sAttributes* flags; // not owned
};
