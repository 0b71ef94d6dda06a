#include "sSymbolPainter.h"

#include "sCanvas.h"

#include <model/bus/Vocabulary.h>

#include <kesto/sValue.h>

namespace {

std::string text_of(const sValue& value)
{
    const char* text = value;
    return text ? text : "";
}

} // namespace

void sSymbolPainter::paint_selected(sCanvas& canvas)
{
    if (region)
        canvas.frame_region(*region, 2, selection_colour(), 0);
}

void sSymbolPainter::init(sElement* from)
{
    if (!from)
        return;
    read_flags(*from);
    set_size(from, nullptr);
    set_position(from);
    font.read(*from);
    fill_colour =
        std::make_unique<sColour>(static_cast<const char*>(from->get_value(keys::lindral_color)));
    border_colour =
        std::make_unique<sColour>(static_cast<const char*>(from->get_value(keys::border_color)));
    border_width = int(from->get_value(keys::border_width));
    model = from;
}

void sSymbolPainter::set_size(sElement* from, sCanvas*)
{
    if (!from)
        return;
    width = int(from->get_value(keys::size_width));
    height = int(from->get_value(keys::size_height));
    if (from->get_type() == types::activity)
        width += activity_extra_width;
}

sSymbolPainter* sSymbolPainter::parent_symbol() const
{
    return dynamic_cast<sSymbolPainter*>(get_parent());
}

void sSymbolPainter::set_position(sElement* from)
{
    if (!from)
        return;
    sSymbolPainter* parent = parent_symbol();
    if (text_of(from->get_value(keys::position_type)) != "BySide") {
        x = int(from->get_value(keys::position_x));
        y = int(from->get_value(keys::position_y));
        if (parent) {
            x += parent->x;
            y += parent->y;
        }
        return;
    }
    if (parent)
        parent->place_item(x, y, text_of(from->get_value(keys::position_side)), width, height);
}

void sSymbolPainter::place_item(int& ix, int& iy, const std::string& side, int w, int h)
{
    if (side == "top") {
        ix = x + top;
        iy = y - h - 2;
        top += w + 2;
    } else if (side == "top_from_right") {
        ix = x + width - top_from_right - w;
        iy = y - h - 2;
        top_from_right += w + 2;
    } else if (side == "right") {
        ix = x + width + 2;
        iy = y + right;
        right += h + 2;
    } else if (side == "left") {
        ix = x - w - 2;
        iy = y + left;
        left += h + 2;
    } else if (side == "right_from_bottom") {
        ix = x + width + 2;
        iy = y + height - right_from_bottom;
        right_from_bottom += h + 2;
    } else if (side == "bottom") {
        ix = x + bottom;
        iy = y + height + 2;
        bottom += w + 2;
    } else {
        ix = x + (width - w) / 2;
        iy = y + (height - h) / 2;
    }
}
