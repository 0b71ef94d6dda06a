#pragma once

#include <kesto/sElementFunction.h>
#include <kesto/sType.h>

// Passes the elements of a type (following the base chain); an empty type passes every element.
class sTester : public sElementFunction
{
public:
    explicit sTester(const sType& type);

    int test(sElement* element) override;

protected:
    sType type;
};
