#pragma once

#include "sPainter.h"

class sCanvas;

// A painter that draws the same figure plain and selected: with the model's authorisation and
// dimming applied, outlined in the border colour, or in the selection colour when selected. The
// figure itself is the one thing a class on this base draws. Base is sPainter or one of its
// subclasses.
template <class Base> class sOutlinePainter : public Base
{
public:
    void paint(sCanvas& canvas) override
    {
        this->apply_flags(canvas);
        paint_outlined(canvas, this->border_colour.get());
    }
    void paint_selected(sCanvas& canvas) override
    {
        this->apply_flags(canvas);
        paint_outlined(canvas, &sPainter::selection_colour());
    }

protected:
    // Draws the figure with its outline in `pen_colour`; the flags are applied already.
    virtual void paint_outlined(sCanvas& canvas, const sColour* pen_colour) = 0;
};
