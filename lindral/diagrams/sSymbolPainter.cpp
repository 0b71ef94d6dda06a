/*
 * Reads a symbol's geometry, font and colours from its element and hands out places beside the
 * symbol to attached items. A "BySide" symbol asks its parent's place_item for its corner; other
 * symbols read stored coordinates and add the parent's corner to them. Sums are taken in long long
 * and passed through model_units::hold before they go back into int fields.
 */
#include "sSymbolPainter.h"

#include "ModelUnits.h"
#include "sCanvas.h"

#include <model/bus/Vocabulary.h>

#include <kesto/sValue.h>

namespace {

// Null text becomes an empty string, since a std::string must not be built from a null pointer.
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
    // Size before position: set_position passes width and height on to the parent's place_item.
    set_size(from, nullptr);
    set_position(from);
    font.read(*from);
    fill_colour =
        std::make_unique<sColour>(static_cast<const char*>(from->get_value(keys::lindral_color)));
    border_colour =
        std::make_unique<sColour>(static_cast<const char*>(from->get_value(keys::border_color)));
    border_width = model_units::read(*from, keys::border_width);
    // Assigned last, so set_size and set_position, which are virtual, must work from their
    // argument and not from this field.
    model = from;
}

void sSymbolPainter::set_size(sElement* from, sCanvas*)
{
    if (!from)
        return;
    width = model_units::read(*from, keys::size_width);
    height = model_units::read(*from, keys::size_height);
    if (from->get_type() == types::activity)
        width = model_units::hold(0LL + width + activity_extra_width);
}

// Null also when the parent is some other kind of painter; stored coordinates then count as
// absolute.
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
        x = model_units::read(*from, keys::position_x);
        y = model_units::read(*from, keys::position_y);
        if (parent) {
            // Symbols nest without a limit: each level could add another bound.
            x = model_units::hold(0LL + x + parent->x);
            y = model_units::hold(0LL + y + parent->y);
        }
        return;
    }
    // Without a symbol parent, x and y stay as they were.
    if (parent)
        parent->place_item(x, y, text_of(from->get_value(keys::position_side)), width, height);
}

// Items on one side line up with 2 units between them. On "top" of a symbol at (100, 50), a first
// item of 20 by 10 gets (100, 38) and moves top to 22, so a second one gets (122, 38). An unknown
// or empty side centres the item and moves no offset, so such items can overlap.
void sSymbolPainter::place_item(int& ix, int& iy, const std::string& side, int w, int h)
{
    // Taken wide and held: a side's offset grows with every item placed on it.
    const long long px = x, py = y, pw = width, ph = height;
    long long at_x = 0, at_y = 0;
    int* offset = nullptr;
    long long step = 0;
    if (side == "top") {
        at_x = px + top;
        at_y = py - h - 2;
        offset = &top;
        step = w + 2LL;
    } else if (side == "top_from_right") {
        at_x = px + pw - top_from_right - w;
        at_y = py - h - 2;
        offset = &top_from_right;
        step = w + 2LL;
    } else if (side == "right") {
        at_x = px + pw + 2;
        at_y = py + right;
        offset = &right;
        step = h + 2LL;
    } else if (side == "left") {
        at_x = px - w - 2;
        at_y = py + left;
        offset = &left;
        step = h + 2LL;
    } else if (side == "right_from_bottom") {
        at_x = px + pw + 2;
        at_y = py + ph - right_from_bottom;
        offset = &right_from_bottom;
        step = h + 2LL;
    } else if (side == "bottom") {
        at_x = px + bottom;
        at_y = py + ph + 2;
        offset = &bottom;
        step = w + 2LL;
    } else {
        at_x = px + (pw - w) / 2;
        at_y = py + (ph - h) / 2;
    }
    ix = model_units::hold(at_x);
    iy = model_units::hold(at_y);
    if (offset)
        *offset = model_units::hold(*offset + step);
}
