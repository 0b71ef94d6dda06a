#pragma once

#include <model/core/sTargetFunction.h>

// For the key of each visited attribute: when the target's or the source's value is set (not
// empty, not "0"), the target's value becomes the source's, so an unset source value clears a
// set target value.
class sAttributeSynchronizer : public sTargetFunction<sAttributeFunction>
{
public:
    // Neither is owned.
    sAttributeSynchronizer(sAttributes* source, sAttributes* target)
        : sTargetFunction(target), source(source)
    {
    }

    void process(sAttribute* attribute) override;

protected:
    sAttributes* source; // not owned
};
