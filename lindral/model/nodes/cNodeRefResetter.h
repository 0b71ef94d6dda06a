#pragma once

#include <kesto/sElementFunction.h>

// Makes each node it visits forget its item, which the control has deleted.
class cNodeRefResetter : public sElementFunction
{
public:
    void process(sElement* element) override;
};
