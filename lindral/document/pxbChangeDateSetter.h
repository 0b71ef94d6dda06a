#pragma once

#include <kesto/sElementFunction.h>

// Redraws the visited process-browser nodes of one type, so that their bold marking of recent
// changes follows a new number of days.
class pxbChangeDateSetter : public sTypedElementFunction
{
public:
    explicit pxbChangeDateSetter(const sType& type);
    void process(sElement* element) override;
};
