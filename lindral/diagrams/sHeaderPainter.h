#pragma once

#include "sSymbolPainter.h"

#include <model/bus/sPublisher.h>
#include <model/bus/sSubscriber.h>

// A diagram header: a table of key and value cells (its sHeaderItemPainter children) in up to
// three columns and four rows. An "OPVHeaderSymbol" stands at its stored position; any other
// header stands above the diagram (from minus its height to y 0) and publishes "header_created"
// with its size whenever it is laid out without a region: at first and after each
// "header_turned_off", which makes it forget its layout.
class sHeaderPainter : public sSymbolPainter, public sPublisher, public sSubscriber
{
public:
    static constexpr int Columns = 3;
    static constexpr int Rows = 4;

    sHeaderPainter();

    // Lays the table out again, then draws every cell.
    void paint(sCanvas& canvas) override;
    void init(sElement* model) override;
    void make_region(sCanvas& canvas) override;
    // "header_turned_off": the layout and the region go.
    void process(sEvent& event) override;

    // Raises the column and row maxima by one cell's measures; a cell outside the table
    // changes nothing.
    void update_cell(int key_width, int key_height, int separator_width, int value_width,
                     int value_height, int column, int row);
    // Where a cell's key, separator and value stand; false for a cell outside the table.
    bool place_cell(int column, int row, int& key_x, int& key_y, int& separator_x, int& separator_y,
                    int& value_x, int& value_y) const;
    void reset_layout();
    void compute_geometry();

    int get_header_width() const { return header_width; }
    // Minus the laid-out height.
    int get_header_height() const { return header_height; }

private:
    bool is_opv() const;

    int column_gap = 0;
    int row_gap = 0;
    int header_width = 0;
    int header_height = 0;
    int row_heights[Rows] = {};
    int key_widths[Columns] = {};
    int value_widths[Columns] = {};
    int column_widths[Columns] = {};
};
