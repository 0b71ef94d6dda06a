#include "sActivityPainter.h"

#include "PainterRegion.h"
#include "sCanvas.h"

#include <model/bus/Vocabulary.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <cstring>

namespace {

void set(sElement* e, const sKey& key, const sValue& value)
{
    static_cast<void>(e->set_value(key, value));
}

const sKey& trigger_text()
{
    static const sKey k("trigger_text");
    return k;
}

} // namespace

void sActivityPainter::init(sElement* from)
{
    if (!from)
        return;
    sSymbolPainter::init(from);
    const char* category = from->get_value(keys::category_description);
    if (category && std::strcmp(category, "Trigger") == 0) {
        auto* label = new sElement(sType("text_painter"));
        set(label, sKey("link.name"), "trigger_text");
        set(label, keys::painter, "text_painter");
        set(label, keys::is_visible, 1L);
        set(label, keys::position_type, "BySide");
        set(label, keys::position_side, "top_from_right");
        set(label, sKey("font.size"), 10L);
        set(label, sKey("font.is_bold"), 1L);
        if (from->insert(label) != 0)
            delete label;
        set(from, trigger_text(), cResString(string_ids::TriggerLabel).get_text());
    }
    set_region(painter_region::rectangle(x, y, (long long)x + width, (long long)y + height));
    read_flags(*from);
}

void sActivityPainter::paint_outlined(sCanvas& canvas, const sColour* pen_colour)
{
    apply_flags(canvas);
    canvas.draw_rectangle(x, y, width, height, border_width, pen_colour, fill_colour.get());
}

void sActivityPainter::paint(sCanvas& canvas)
{
    paint_outlined(canvas, border_colour.get());
}

void sActivityPainter::paint_selected(sCanvas& canvas)
{
    paint_outlined(canvas, &selection_colour());
}
