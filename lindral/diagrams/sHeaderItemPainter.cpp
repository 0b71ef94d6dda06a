/*
 * Reads one header cell's texts, fonts and table place from its model element, then takes part in
 * the layout that the header drives. The header first has its cells cleared and measured, then
 * placed, then drawn. set_size reports the measures up to the header and set_position fetches
 * coordinates back, so a position is meaningful after the whole table has been measured.
 */
#include "sHeaderItemPainter.h"

#include "sCanvas.h"
#include "sHeaderPainter.h"

#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>

namespace {

} // namespace

void sHeaderItemPainter::init(sElement* from)
{
    if (!from)
        return;
    model = from;
    key_text = QString::fromStdString(text_of(from, keys::key_string));
    value_text = QString::fromStdString(text_of(from, keys::key_value));
    separator_text = QStringLiteral("   :   ");
    // A cell without its own key or value member writes in the header's font.
    const sSymbolPainter* header = parent_symbol();
    // The header's font is copied at this moment, so the header has to be initialised before its
    // cells. Without a parent symbol the cell starts from a default FontSpec.
    const FontSpec fallback = header ? header->get_font() : FontSpec{};
    font = fallback;
    value_font = fallback;
    if (const sElement* key = from->get_member(types::header_key))
        font.read(*key);
    if (const sElement* value = from->get_member(types::header_value))
        value_font.read(*value);
    column = int(from->get_value(keys::column));
    row = int(from->get_value(keys::row));
    fill_colour =
        std::make_unique<sColour>(static_cast<const char*>(from->get_value(keys::lindral_color)));
}

// update_cell and place_cell of the header test the same bounds and skip such a cell. This test
// must agree with them, or draw_item would write texts at coordinates that were not set.
bool sHeaderItemPainter::in_table() const
{
    return column >= 0 && column < sHeaderPainter::Columns && row >= 0 &&
           row < sHeaderPainter::Rows;
}

void sHeaderItemPainter::clear_geometry()
{
    x = y = width = height = 0;
    separator_x = separator_y = separator_width = separator_height = 0;
    value_x = value_y = value_width = value_height = 0;
}

void sHeaderItemPainter::set_size(sElement*, sCanvas* canvas)
{
    if (!canvas)
        return;
    canvas->measure_text(width, height, key_text, &font);
    canvas->measure_text(separator_width, separator_height, separator_text, &font);
    canvas->measure_text(value_width, value_height, value_text, &value_font);
    if (auto* header = dynamic_cast<sHeaderPainter*>(get_parent()))
        header->update_cell(width, height, separator_width, value_width, value_height, column, row);
}

void sHeaderItemPainter::set_position(sElement*)
{
    if (auto* header = dynamic_cast<sHeaderPainter*>(get_parent()))
        header->place_cell(column, row, x, y, separator_x, separator_y, value_x, value_y);
}

void sHeaderItemPainter::draw_item(sCanvas& canvas)
{
    if (!in_table())
        return;
    canvas.text_out(key_text, x, y, &font);
    canvas.text_out(separator_text, separator_x, separator_y, &font);
    canvas.text_out(value_text, value_x, value_y, &value_font);
}
