#pragma once

#include <kesto/sElementFunction.h>

// Calls sync_in on every visited element, so that an element tree read or linked in one pass
// derives what its classes compute from their attributes and definitions.
class sInSyncer : public sElementFunction
{
public:
    void process(sElement* element) override;
};
