/*
 * Lays out and draws a header table whose column and row sizes follow from its cells. make_region
 * works in passes: it clears the maxima, lets the cells report their measures through update_cell,
 * lets them fetch positions through place_cell, and then computes the header's own size and
 * region. The order matters because a position depends on the widest and highest cells of the
 * table. Whether a region exists also decides if a header that is not of the OPV type announces
 * its size.
 */
#include "sHeaderPainter.h"

#include "ModelUnits.h"
#include "PainterRegion.h"
#include "sHeaderItemPainter.h"

#include <model/bus/InternedWord.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/core/Attributes.h>
#include <model/core/lxEventFactory.h>

#include <algorithm>
#include <memory>

namespace {

constexpr auto& opv_header = interned_word<sType, "OPVHeaderSymbol">;
// The size that "header_created" tells.
constexpr auto& x_key = interned_word<sKey, "x">;
constexpr auto& y_key = interned_word<sKey, "y">;
constexpr auto& height_key = interned_word<sKey, "height">;

} // namespace

sHeaderPainter::sHeaderPainter()
{
    subscribe(types::header_turned_off, nullptr);
}

bool sHeaderPainter::is_opv() const
{
    return model && model->is_of_type(opv_header());
}

void sHeaderPainter::init(sElement* from)
{
    reset_layout();
    sSymbolPainter::init(from);
    // reset_layout leaves the gaps alone, so setting them here is enough. They count even for
    // empty columns and rows: a table without cells is 2 * 25 = 50 wide and 3 * 3 = 9 high.
    column_gap = 25;
    row_gap = 3;
}

void sHeaderPainter::process(sEvent&)
{
    reset_layout();
    // Dropping the region makes the next draw lay the header out again and lets compute_geometry
    // publish once more.
    region.reset();
}

void sHeaderPainter::reset_layout()
{
    header_width = header_height = width = height = 0;
    std::fill(std::begin(row_heights), std::end(row_heights), 0);
    std::fill(std::begin(key_widths), std::end(key_widths), 0);
    std::fill(std::begin(value_widths), std::end(value_widths), 0);
    std::fill(std::begin(column_widths), std::end(column_widths), 0);
}

void sHeaderPainter::update_cell(int key_width, int key_height, int separator_width,
                                 int value_width, int value_height, int column, int row)
{
    if (column < 0 || column >= Columns || row < 0 || row >= Rows)
        return;
    // Texts measured in fonts from the file: held, so that the sums of the layout stay ints.
    key_width = model_units::hold(key_width);
    key_height = model_units::hold(key_height);
    separator_width = model_units::hold(separator_width);
    value_width = model_units::hold(value_width);
    value_height = model_units::hold(value_height);
    key_widths[column] = std::max(key_widths[column], key_width);
    value_widths[column] = std::max(value_widths[column], value_width);
    row_heights[row] = std::max({row_heights[row], key_height, value_height});
    // The running maxima are summed, not this cell's own widths, since the widest key and the
    // widest value may be in different rows. With separators of 10, cells of key 30, value 20 and
    // key 20, value 50 give 30 + 10 + 50 = 90.
    column_widths[column] = std::max(column_widths[column],
                                     separator_width + key_widths[column] + value_widths[column]);
}

bool sHeaderPainter::place_cell(int column, int row, int& key_x, int& key_y, int& separator_x,
                                int& separator_y, int& value_x, int& value_y) const
{
    if (column < 0 || column >= Columns || row < 0 || row >= Rows)
        return false;
    if (column == 0)
        key_x = x + 1;
    else if (column == 1)
        key_x = x + column_widths[0] + column_gap;
    else
        key_x = x + column_widths[0] + column_widths[1] + 2 * column_gap;
    separator_x = key_x + key_widths[column];
    // Values share a left edge, set so that the widest one ends at the column's right edge.
    value_x = key_x + column_widths[column] - value_widths[column];
    if (is_opv()) {
        int above = 0;
        for (int r = 0; r < row; ++r)
            above += row_heights[r];
        key_y = y + above + row * row_gap;
    } else {
        int below = 0;
        for (int r = row; r < Rows; ++r)
            below += row_heights[r];
        // Counted upwards from y 0, the bottom edge of the table. With four rows 10 high and gaps
        // of 3, row 3 starts at -10 and row 0 at -(40 + 9) = -49, which equals header_height.
        key_y = -(below + (Rows - 1 - row) * row_gap);
    }
    separator_y = value_y = key_y;
    return true;
}

void sHeaderPainter::compute_geometry()
{
    header_width = column_widths[0] + column_widths[1] + column_widths[2] + 2 * column_gap;
    width = header_width;
    header_height =
        -(row_heights[0] + row_heights[1] + row_heights[2] + row_heights[3] + 3 * row_gap);
    height = header_height;
    if (is_opv()) {
        x = model_units::read(*model, keys::position_x);
        y = model_units::read(*model, keys::position_y);
        // header_height is negative, so subtracting it gives the lower edge. The sums are made in
        // long long because a stored position plus the size might not fit an int.
        set_region(painter_region::rectangle(x, y, (long long)x + header_width,
                                             (long long)y - header_height));
        return;
    }
    // paint lays the table out each time, and this test keeps those repeats from publishing again.
    // The region is set after the event has gone out, so it is still absent while the event is
    // being published.
    if (!region) {
        lxEventFactory factory;
        std::unique_ptr<sElement> made(factory.create_element(types::header_created));
        if (auto* event = dynamic_cast<sEvent*>(made.get())) {
            set_attribute(event, x_key(), sValue(0));
            set_attribute(event, y_key(), sValue(-header_height));
            set_attribute(event, keys::width, sValue(header_width));
            set_attribute(event, height_key(), sValue(header_height));
            publish(*event);
        }
    }
    set_region(painter_region::rectangle(0, header_height, header_width, 0));
}

void sHeaderPainter::make_region(sCanvas& canvas)
{
    reset_layout();
    for (int i = 0; i < get_n_members(); ++i)
        if (auto* item = dynamic_cast<sHeaderItemPainter*>(get_member(i))) {
            item->clear_geometry();
            item->set_size(item->get_model(), &canvas);
        }
    for (int i = 0; i < get_n_members(); ++i)
        if (auto* item = dynamic_cast<sHeaderItemPainter*>(get_member(i)))
            item->set_position(item->get_model());
    compute_geometry();
}

void sHeaderPainter::paint(sCanvas& canvas)
{
    make_region(canvas);
    for (int i = 0; i < get_n_members(); ++i)
        if (auto* item = dynamic_cast<sHeaderItemPainter*>(get_member(i)))
            item->draw_item(canvas);
}
