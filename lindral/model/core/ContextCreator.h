#pragma once

#include <kesto/sElementFunction.h>

// Builds a context chain: applied to a core object and then to its ancestors, nearest first, it
// makes one "context" level per core object ("type", "node_type" and "id" copied from it), each
// new level holding the chain built so far. The container ("object_container") is never a level.
class ContextCreator : public sElementFunction
{
public:
    // `result` is the caller's slot (not owned) holding the chain built so far; the caller owns
    // the chain it ends up with.
    explicit ContextCreator(sElement** result);

    // Core objects only, and never the container.
    int test(sElement* element) override;
    void process(sElement* element) override;

protected:
    sElement** result; // not owned
};
