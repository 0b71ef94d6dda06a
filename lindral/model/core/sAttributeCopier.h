#pragma once

#include <model/core/sTargetFunction.h>

// Sets each visited attribute's key to the attribute's value in a target set.
class sAttributeCopier : public sTargetFunction<sAttributeFunction>
{
public:
    using sTargetFunction::sTargetFunction;

    void process(sAttribute* attribute) override;
};
