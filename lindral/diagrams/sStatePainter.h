#pragma once

#include "sOutlinePainter.h"
#include "sSymbolPainter.h"

// A state: an ellipse, with a filled arrowhead inside a begin state and a filled square inside an
// end state. An ordinary state that an external trigger reaches gets a trigger bitmap element
// above it.
class sStatePainter : public sOutlinePainter<sSymbolPainter>
{
public:
    void init(sElement* model) override;

    // 0 ordinary, 1 begin state, 2 end state.
    int get_state_kind() const { return state_kind; }

private:
    // The ellipse, then the mark of a begin or end state.
    void paint_outlined(sCanvas& canvas, const sColour* pen_colour) override;
    void paint_mark(sCanvas& canvas);

    int state_kind = 0;
};
