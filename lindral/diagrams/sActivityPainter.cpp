/*
 * Prepares and draws an activity as a rectangle. The symbol painter's init runs first, since the
 * region is built from the x, y, width and height it leaves behind. For the category "Trigger",
 * init also changes the model: it adds a label element and puts the label's text on the activity
 * itself, under the same word the label carries as its link name.
 */
#include "sActivityPainter.h"

#include "PainterRegion.h"
#include "sCanvas.h"

#include <model/bus/InternedWord.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <cstring>

namespace {

constexpr auto& trigger_text = interned_word<sKey, "trigger_text">;

} // namespace

void sActivityPainter::init(sElement* from)
{
    if (!from)
        return;
    sSymbolPainter::init(from);
    const char* category = from->get_value(keys::category_description);
    if (category && std::strcmp(category, "Trigger") == 0) {
        auto* label = new sElement(types::text_painter);
        set_attribute(label, keys::link_name, "trigger_text");
        set_attribute(label, keys::painter, "text_painter");
        set_attribute(label, keys::is_visible, sValue(1L));
        set_attribute(label, keys::position_type, "BySide");
        set_attribute(label, keys::position_side, "top_from_right");
        set_attribute(label, keys::font_size, sValue(10L));
        set_attribute(label, keys::font_is_bold, sValue(1L));
        // A non-zero result means the element did not take the label, so it is still ours to
        // delete.
        if (from->insert(label) != 0)
            delete label;
        set_attribute(from, trigger_text(), cResString(string_ids::TriggerLabel).get_text());
    }
    // The sums are widened first, as x + width may not fit in an int.
    set_region(painter_region::rectangle(x, y, (long long)x + width, (long long)y + height));
    read_flags(*from);
}

void sActivityPainter::paint_outlined(sCanvas& canvas, const sColour* pen_colour)
{
    canvas.draw_rectangle(x, y, width, height, border_width, pen_colour, fill_colour.get());
}
