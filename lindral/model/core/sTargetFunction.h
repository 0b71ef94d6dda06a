#pragma once

#include <kesto/sElementFunction.h>

class sAttributes;

// A visitor that writes into one attribute set it is given and does not own; a visitor without
// a target changes nothing. `Visitor` is sElementFunction or sAttributeFunction.
template <class Visitor> class sTargetFunction : public Visitor
{
public:
    explicit sTargetFunction(sAttributes* target) : target(target) {}

protected:
    sAttributes* target; // not owned
};
