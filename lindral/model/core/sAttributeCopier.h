#pragma once

#include <kesto/sElementFunction.h>

class sAttributes;

// Sets each visited attribute's key to the attribute's value in a target set.
class sAttributeCopier : public sAttributeFunction
{
public:
    // `target` is not owned.
    explicit sAttributeCopier(sAttributes* target);

    void process(sAttribute* attribute) override;

protected:
    sAttributes* target; // not owned
};
