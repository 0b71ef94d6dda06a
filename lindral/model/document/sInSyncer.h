#pragma once

#include <kesto/sElementFunction.h>

// Has every visited element read itself in (sElement::sync_in).
class sInSyncer : public sElementFunction
{
public:
    sInSyncer() = default;
    void process(sElement* element) override;
};
