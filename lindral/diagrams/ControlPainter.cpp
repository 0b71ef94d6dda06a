/*
 * Turns a model element into a rounded outline in init, whose corner sizes paint_outlined then
 * reuses for drawing.
 */
#include "ControlPainter.h"

#include "PainterRegion.h"
#include "sCanvas.h"

void ControlPainter::init(sElement* from)
{
    if (!from)
        return;
    sSymbolPainter::init(from);
    // A width of 100 gives 106 / 3 = 35, the corner ellipse's full width.
    corner_width = (width + 6) / 3;
    corner_height = (height + 6) / 3;
    // Widened before adding, so the sum cannot overflow an int.
    set_region(painter_region::round_rectangle(x, y, (long long)x + width, (long long)y + height,
                                               corner_width, corner_height));
    read_flags(*from);
}

void ControlPainter::paint_outlined(sCanvas& canvas, const sColour* pen_colour)
{
    canvas.draw_round_rect(x, y, width, height, corner_width, corner_height, border_width,
                           pen_colour, fill_colour.get());
}
