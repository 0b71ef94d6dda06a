#pragma once

#include <model/core/sTargetFunction.h>

// Over the children of a sub-process's core object: the temporary ones copy the document and
// text codes and the address they stand for onto the sub-process's diagram (the target).
class lxTempObjectCopier : public sTargetFunction<sElementFunction>
{
public:
    using sTargetFunction::sTargetFunction;

    int test(sElement* element) override;
    void process(sElement* element) override;
};
