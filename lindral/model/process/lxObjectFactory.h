#pragma once

#include <kesto/sElementFactory.h>

// Makes every element of a diagram file, choosing the diagram-object class by the element's type
// and its bases: properties by their kind, symbols (activities, diagrams, headers), other
// diagram objects, and plain elements for everything else.
class lxObjectFactory : public sElementFactory
{
public:
    sElement* do_create_element(const sType& type) override;
};
