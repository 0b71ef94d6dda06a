#pragma once

#include "sOutlinePainter.h"
#include "sSymbolPainter.h"

// An activity: a rectangle. A trigger activity also gets a "Trigger" label element above its
// right end, which the builder then gives a painter of its own.
class sActivityPainter : public sOutlinePainter<sSymbolPainter>
{
public:
    void init(sElement* model) override;

private:
    void paint_outlined(sCanvas& canvas, const sColour* pen_colour) override;
};
