#pragma once

#include <kesto/sElementFunction.h>

// Expands (or collapses) each node it visits. Applied in pre-order, it also reaches the children
// that a node loads while it expands.
class cTreeNodeExpander : public sElementFunction
{
public:
    explicit cTreeNodeExpander(bool expand);

    void process(sElement* element) override;

private:
    bool expand;
};
