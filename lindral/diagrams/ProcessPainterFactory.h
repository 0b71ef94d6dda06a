#pragma once

#include <kesto/sElementFactory.h>

// Makes the painter class for a painter type, by the type or any type it derives from; any other
// type gets a plain element that draws nothing. Owns nothing it makes.
class ProcessPainterFactory : public sElementFactory
{
public:
    sElement* do_create_element(const sType& type) override;
};
