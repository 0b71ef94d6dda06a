#pragma once

#include "sSymbolPainter.h"

#include <QString>

// One cell of a header: key, separator and value on one line, measured on the canvas and placed
// by the header painter above it, which also draws it. A cell outside the header's three columns
// and four rows takes no place and is not drawn.
class sHeaderItemPainter : public sSymbolPainter
{
public:
    // Draws nothing: the header draws its cells.
    void paint(sCanvas&) override {}
    void init(sElement* model) override;
    // Without a canvas nothing changes.
    void set_size(sElement* model, sCanvas* canvas) override;
    void set_position(sElement* model) override;

    void clear_geometry();
    void draw_item(sCanvas& canvas);
    bool in_table() const;

    const FontSpec& get_value_font() const { return value_font; }
    QPoint get_separator_position() const { return {separator_x, separator_y}; }
    QPoint get_value_position() const { return {value_x, value_y}; }

protected:
    QString key_text;
    QString value_text;
    QString separator_text;
    FontSpec value_font;
    int column = 0;
    int row = 0;
    int value_x = 0;
    int value_y = 0;
    int value_width = 0;
    int value_height = 0;
    int separator_x = 0;
    int separator_y = 0;
    int separator_width = 0;
    int separator_height = 0;
};
