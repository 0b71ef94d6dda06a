#pragma once

#include "sSymbolPainter.h"

// An activity: a rectangle. A trigger activity also gets a "Trigger" label element above its
// right end, which the builder then gives a painter of its own.
class sActivityPainter : public sSymbolPainter
{
public:
    void paint(sCanvas& canvas) override;
    void paint_selected(sCanvas& canvas) override;
    void init(sElement* model) override;

private:
    void paint_outlined(sCanvas& canvas, const sColour* pen_colour);
};
