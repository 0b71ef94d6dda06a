/*
 * Sets up and draws a state symbol from its element. init turns the element into state_kind and a
 * region and may insert a trigger bitmap; paint_outlined and paint_mark later draw from these
 * fields and the inherited geometry.
 */
#include "sStatePainter.h"

#include "PainterRegion.h"
#include "sCanvas.h"

#include <model/bus/InternedWord.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>

namespace {

constexpr auto& receiving_trigger_key = interned_word<sKey, "receiving.external.trigger.state">;

} // namespace

void sStatePainter::init(sElement* from)
{
    if (!from)
        return;
    // Fills x, y, width and height, from which the region below is built.
    sSymbolPainter::init(from);
    // A begin state wins if both flags are set.
    if (int(from->get_value(keys::begin_state)) == 1)
        state_kind = 1;
    else if (int(from->get_value(keys::end_state)) == 1)
        state_kind = 2;
    else
        state_kind = 0;
    if (state_kind == 0 && long(from->get_value(receiving_trigger_key())) == 1) {
        auto* mark = new sElement(types::bitmap);
        set_attribute(mark, keys::bitmap, "trigger");
        set_attribute(mark, keys::painter, "bitmap_painter");
        set_attribute(mark, keys::is_visible, sValue(1L));
        set_attribute(mark, keys::position_x, sValue(0L));
        set_attribute(mark, keys::position_y, sValue(-15L));
        // A non-zero result means the element did not take the mark, so it is freed here.
        if (from->insert(mark) != 0)
            delete mark;
    }
    // Widened before adding, so that x + width + 1 cannot overflow int.
    set_region(painter_region::ellipse(x, y, (long long)x + width + 1, (long long)y + height + 1));
    read_flags(*from);
}

void sStatePainter::paint_outlined(sCanvas& canvas, const sColour* pen_colour)
{
    canvas.draw_ellipse(x, y, width, height, border_width, pen_colour, fill_colour.get());
    paint_mark(canvas);
}

void sStatePainter::paint_mark(sCanvas& canvas)
{
    const sColour black;
    // With x 100 and width 40 the arrow's tip is at 132, and an end state's square gets 3 * 40 / 6
    // = 20 as its size.
    if (state_kind == 1) {
        const QPoint p1(x, y + height / 2);
        const QPoint p2(x + width - 8, y + height / 2);
        // A state too narrow for a direction gets no arrowhead.
        if (const auto corners = arrow_points(p1, p2, width / 2, width / 2))
            canvas.draw_triangle(corners->first.x(), corners->first.y(), corners->second.x(),
                                 corners->second.y(), p2.x(), p2.y(), border_width,
                                 border_colour.get(), &black);
    } else if (state_kind == 2)
        canvas.draw_square(x + 10, y + 10, (3 * width) / 6, border_width, border_colour.get(),
                           &black);
}
