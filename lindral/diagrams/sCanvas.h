#pragma once

#include "DiagramFont.h"

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

#include <optional>

class QPainter;
class sBrush;
class sColour;
class sPen;

// The drawing surface every painter is handed for one pass: one painter (on a widget, an image,
// a printer or an SVG generator, in logical units) and the state of the element being drawn.
// Each operation makes and selects its own brush and pen, and measuring its own font, so painters
// never set up the painter themselves, and the canvas's end gives the painter back its own pen,
// brush and font. Until then the pen and brush of the last drawing stay selected, and the font of
// drawn text until a text in another font or a measuring: a diagram draws hundreds of shapes and
// texts with a few tools, and a painter handed a tool other than the one it holds sets up its
// drawing anew, even when the next operation hands the same one back. Rectangles and regions are
// GDI-like: right and bottom exclusive.
class sCanvas
{
public:
    struct WholeArea
    {
    };

    // Screen and printer: the clip box is the painter's current clip bounds in logical units
    // (the whole device when it does not clip).
    explicit sCanvas(QPainter* dc);
    // Copies: the clip box is left empty, so everything is drawn.
    sCanvas(QPainter* dc, WholeArea);
    virtual ~sCanvas();
    sCanvas(const sCanvas&) = delete;
    sCanvas& operator=(const sCanvas&) = delete;

    // The painter as the canvas holds it: the pen, brush and font of the last drawing may still
    // be selected.
    QPainter* get_dc() const { return dc; }
    // Painters draw only what meets it; an empty box means everything.
    const QRect& get_clip_box() const { return clip_box; }
    void set_dimmed(int d) { dimmed = d; }
    void set_authorization(int a) { authorization = a; }
    int get_dimmed() const { return dimmed; }
    int get_authorization() const { return authorization; }
    // On a widget the region becomes its client rectangle in logical units; any other device
    // leaves it as it is.
    void clip_to_client(QRegion& region) const;

    // Null pen colour is black, null fill colour white; the looks follow the state rules.
    void prepare_brush_and_pen(sBrush& brush, sPen& pen, int pen_width, const sColour* pen_colour,
                               const sColour* fill_colour) const;

    void draw_rectangle(int x, int y, int w, int h, int pen_width, const sColour* pen_colour,
                        const sColour* fill_colour);
    void draw_square(int x, int y, int side, int pen_width, const sColour* pen_colour,
                     const sColour* fill_colour);
    // In the box inset by 2 on every side.
    void draw_ellipse(int x, int y, int w, int h, int pen_width, const sColour* pen_colour,
                      const sColour* fill_colour);
    // In the box inset by 2, the corner ellipse enlarged by 2.
    void draw_round_rect(int x, int y, int w, int h, int corner_w, int corner_h, int pen_width,
                         const sColour* pen_colour, const sColour* fill_colour);
    void draw_triangle(int x1, int y1, int x2, int y2, int x3, int y3, int pen_width,
                       const sColour* pen_colour, const sColour* fill_colour);
    // A state pen line that paints both end points.
    void draw_line(int x1, int y1, int x2, int y2, int width, const sColour* colour);

    // Frames the region `width` units deep inside its edge with a solid brush of the colour, or
    // the state brush when use_state is non-zero.
    void frame_region(const QRegion& region, int width, const sColour& colour, int use_state);
    void frame_region(const QRegion& region, const sColour& colour, int use_state)
    {
        frame_region(region, 2, colour, use_state);
    }
    void fill_region(const QRegion& region, const sColour& colour, int use_state);

    // Word-wrapped, centred across and stood in the middle of the box, not clipped; "&" shows as
    // it stands. The fill colour and state flag change nothing.
    void draw_text_box(const QString& text, int left, int top, int right, int bottom,
                       const FontSpec* font, const sColour* fill_colour = nullptr,
                       int use_state = 0);
    // The text with its top-left corner at (x, y); pen and fill arguments change nothing.
    void draw_label(const QString& text, int x, int y, const FontSpec* font,
                    const sColour* pen_colour = nullptr, int pen_width = 0,
                    const sColour* fill_colour = nullptr);
    void text_out(const QString& text, int x, int y, const FontSpec* font);
    // The extent of the text wrapped and centred within `width` (a longer word widens it).
    void measure_wrapped_text(int& width, int& height, const QString& text, const FontSpec* font);
    // The extent of the text on one line.
    void measure_text(int& cx, int& cy, const QString& text, const FontSpec* font);
    // In the painter's current font.
    QSize get_text_extent(const QString& text) const;

private:
    // Runs `draw` with the brush and the pen of prepare_brush_and_pen selected into the device.
    template <class Draw>
    void with_brush_and_pen(int pen_width, const sColour* pen_colour, const sColour* fill_colour,
                            Draw&& draw);

    QBrush state_or_solid(const sColour& colour, int use_state) const;
    // Selects a pen or brush of the canvas's, remembering the painter's own at the first.
    void select_pen(const QPen& pen);
    void select_brush(const QBrush& brush);
    // Puts back the painter's pen and brush that the first drawing replaced.
    void put_tools_back();
    // Selects the black pen of text unless a pen that draws text the same is selected.
    void select_text_pen();
    // Selects the font of a text to draw (null: the default description) unless it is selected.
    void select_text_font(const FontSpec* font);
    // Puts back the painter's font that the first text drawn replaced.
    void put_font_back();
    // The state pen of the outline colour and width, and the state brush of the inside colour,
    // for the canvas's dimming and authorisation as they stand: the last made, made again only
    // when what it was made of changed.
    const QPen& state_pen(const sColour& colour, int width);
    const QBrush& state_brush(const sColour& colour);

    QPainter* dc = nullptr; // not owned
    QRect clip_box;
    // What the kept pen and brush were made of. A diagram draws hundreds of shapes with the same
    // few: making each anew, only to find it looks like the last, costs each shape a pen and a
    // brush from the heap.
    struct PenLook
    {
        unsigned long colour;
        int width;
        int dimmed;
        bool operator==(const PenLook&) const = default;
    };
    struct BrushLook
    {
        unsigned long colour;
        int dimmed;
        int authorization;
        bool operator==(const BrushLook&) const = default;
    };

    // The pen and brush of the last shape and the pen of text, reused while they look the same.
    QPen kept_pen;
    QBrush kept_brush;
    std::optional<PenLook> kept_pen_look;     // none until a state pen is kept
    std::optional<BrushLook> kept_brush_look; // none until a state brush is kept
    const QPen text_pen;
    // The painter's own tools, each while one of the canvas's is selected in its place.
    std::optional<QPen> pen_before;
    std::optional<QBrush> brush_before;
    std::optional<QFont> font_before;
    std::optional<FontSpec> text_font; // what the font selected for text was made from
    int dimmed = 0;
    int authorization = 1;
};
