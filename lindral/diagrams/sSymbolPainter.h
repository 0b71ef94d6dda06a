#pragma once

#include "DiagramFont.h"
#include "sPainter.h"

#include <string>

// The painter of a symbol with a bounding rectangle (x, y, x + width, y + height); it also places
// the small items attached beside it, each side keeping its own running offset. A plain symbol
// painter has no region and paints nothing: it anchors the items attached to it.
class sSymbolPainter : public sPainter
{
public:
    void paint_selected(sCanvas& canvas) override;
    // Flags, size, position, font, colours and border, then the model. Needs the painter to be in
    // the painter tree already, since positions are relative to a symbol parent.
    void init(sElement* model) override;

    // Places an item w by h on `side` of this symbol, 2 units off its edge.
    virtual void place_item(int& x, int& y, const std::string& side, int w, int h);
    // The canvas may be null.
    virtual void set_size(sElement* model, sCanvas* canvas);
    virtual void set_position(sElement* model);

    int get_x() const { return x; }
    int get_y() const { return y; }
    int get_width() const { return width; }
    int get_height() const { return height; }
    const FontSpec& get_font() const { return font; }

protected:
    // The symbol painter this one hangs below in the painter tree, or null.
    sSymbolPainter* parent_symbol() const;

    FontSpec font;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The running offsets of the items placed beside this symbol; never reset.
    int top = 0;
    int top_from_right = 0;
    int right = 0;
    int right_from_bottom = 0;
    int left = 0;
    int bottom = 0;
};
