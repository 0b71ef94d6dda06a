#pragma once

#include "sOutlinePainter.h"
#include "sSymbolPainter.h"

// A control node: a rectangle with rounded corners a third of its size (plus 2).
class ControlPainter : public sOutlinePainter<sSymbolPainter>
{
public:
    void init(sElement* model) override;

    int get_corner_width() const { return corner_width; }
    int get_corner_height() const { return corner_height; }

private:
    void paint_outlined(sCanvas& canvas, const sColour* pen_colour) override;

    int corner_width = 0;
    int corner_height = 0;
};
