#pragma once

#include <kesto/sElementFunction.h>

class sAttributes;

// Over the children of a sub-process's core object: the temporary ones copy the document and
// text codes and the address they stand for onto the sub-process's diagram.
class lxTempObjectCopier : public sElementFunction
{
public:
    // The target (the diagram) is not owned.
    explicit lxTempObjectCopier(sAttributes* target);

    int test(sElement* element) override;
    void process(sElement* element) override;

private:
    sAttributes* target; // not owned
};
