#include "sCanvas.h"

#include "ModelUnits.h"
#include "sBrush.h"
#include "sFont.h"
#include "sPen.h"

#include <kesto/sColour.h>

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace {

const int WrapFlags = Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop;

// A GDI box (right and bottom exclusive) as the rectangle Qt strokes onto the same pixels. The
// corners come wide and are held: callers add sizes to positions.
QRect stroke_box(long long left, long long top, long long right, long long bottom)
{
    const int l = model_units::hold(left), t = model_units::hold(top);
    return QRect(l, t, int(model_units::hold(right) - 1LL - l),
                 int(model_units::hold(bottom) - 1LL - t));
}

// A box of text from its corners, held as stroke_box holds them.
QRect text_box(long long left, long long top, long long right, long long bottom)
{
    const int l = model_units::hold(left), t = model_units::hold(top);
    return QRect(l, t, int(model_units::hold(right) - l), int(model_units::hold(bottom) - t));
}

// Whether the transform moves model points onto whole device pixels without scaling them.
bool on_whole_pixels(const QTransform& t)
{
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
           t.dy() == std::floor(t.dy());
}

// The device's thinnest black pen.
QPen black_text_pen()
{
    return sPen(sColour(0, 0, 0), 0, nullptr).get();
}

// The tool the canvas selected last when the new one looks the same, or else the new one, kept
// for the next: a painter takes a tool it drew with last without setting up its drawing again,
// and it knows it by its identity, not by its look.
template <class Tool> const Tool& kept(const Tool& made, Tool& last)
{
    if (!(made == last))
        last = made;
    return last;
}

} // namespace

sCanvas::sCanvas(QPainter* dc) : dc(dc), text_pen(black_text_pen())
{
    dc->setBackgroundMode(Qt::TransparentMode);
    dc->setRenderHint(QPainter::Antialiasing, false);
    if (dc->hasClipping())
        clip_box = dc->clipBoundingRect().toAlignedRect();
    else if (dc->device())
        clip_box = dc->worldTransform().inverted().mapRect(
            QRect(0, 0, dc->device()->width(), dc->device()->height()));
}

sCanvas::sCanvas(QPainter* dc, WholeArea)
    : dc(dc), clip_box(QPoint(0, 0), QPoint(-1, -1)), text_pen(black_text_pen())
{
    dc->setBackgroundMode(Qt::TransparentMode);
    dc->setRenderHint(QPainter::Antialiasing, false);
}

void sCanvas::clip_to_client(QRegion& region) const
{
    QPaintDevice* device = dc->device();
    if (!device || device->devType() != QInternal::Widget)
        return;
    const auto* widget = static_cast<QWidget*>(device);
    region = QRegion(dc->worldTransform().inverted().mapRect(widget->rect()));
}

void sCanvas::prepare_brush_and_pen(sBrush& brush, sPen& pen, int pen_width,
                                    const sColour* pen_colour, const sColour* fill_colour) const
{
    const sColour outline = pen_colour ? *pen_colour : sColour(0, 0, 0);
    const sColour inside = fill_colour ? *fill_colour : sColour(255, 255, 255);
    brush.create_for_state(inside, dimmed, authorization);
    pen.create_for_state(outline, pen_width, dimmed);
}

const QPen& sCanvas::state_pen(const sColour& colour, int width)
{
    const PenLook look{static_cast<unsigned long>(colour), width, dimmed};
    if (kept_pen_look != look) {
        sPen pen;
        pen.create_for_state(colour, width, dimmed);
        static_cast<void>(kept(pen.get(), kept_pen));
        kept_pen_look = look;
    }
    return kept_pen;
}

const QBrush& sCanvas::state_brush(const sColour& colour)
{
    const BrushLook look{static_cast<unsigned long>(colour), dimmed, authorization};
    if (kept_brush_look != look) {
        sBrush brush;
        brush.create_for_state(colour, dimmed, authorization);
        static_cast<void>(kept(brush.get(), kept_brush));
        kept_brush_look = look;
    }
    return kept_brush;
}

template <class Draw>
void sCanvas::with_brush_and_pen(int pen_width, const sColour* pen_colour,
                                 const sColour* fill_colour, Draw&& draw)
{
    // The defaults and state rules of prepare_brush_and_pen.
    select_brush(state_brush(fill_colour ? *fill_colour : sColour(255, 255, 255)));
    select_pen(state_pen(pen_colour ? *pen_colour : sColour(0, 0, 0), pen_width));
    draw();
}

void sCanvas::select_pen(const QPen& pen)
{
    if (!pen_before)
        pen_before = dc->pen();
    dc->setPen(pen);
}

void sCanvas::select_brush(const QBrush& brush)
{
    if (!brush_before)
        brush_before = dc->brush();
    dc->setBrush(brush);
}

void sCanvas::put_tools_back()
{
    if (pen_before) {
        dc->setPen(*pen_before);
        pen_before.reset();
    }
    if (brush_before) {
        dc->setBrush(*brush_before);
        brush_before.reset();
    }
}

void sCanvas::draw_rectangle(int x, int y, int w, int h, int pen_width, const sColour* pen_colour,
                             const sColour* fill_colour)
{
    with_brush_and_pen(pen_width, pen_colour, fill_colour,
                       [&] { dc->drawRect(stroke_box(x, y, 0LL + x + w, 0LL + y + h)); });
}

void sCanvas::draw_square(int x, int y, int side, int pen_width, const sColour* pen_colour,
                          const sColour* fill_colour)
{
    draw_rectangle(x, y, side, side, pen_width, pen_colour, fill_colour);
}

void sCanvas::draw_ellipse(int x, int y, int w, int h, int pen_width, const sColour* pen_colour,
                           const sColour* fill_colour)
{
    with_brush_and_pen(pen_width, pen_colour, fill_colour, [&] {
        dc->drawEllipse(stroke_box(x + 2LL, y + 2LL, 0LL + x + w - 2, 0LL + y + h - 2));
    });
}

void sCanvas::draw_round_rect(int x, int y, int w, int h, int corner_w, int corner_h, int pen_width,
                              const sColour* pen_colour, const sColour* fill_colour)
{
    with_brush_and_pen(pen_width, pen_colour, fill_colour, [&] {
        // The corner is given as the ellipse's full size; Qt takes its radii.
        dc->drawRoundedRect(stroke_box(x + 2LL, y + 2LL, 0LL + x + w - 2, 0LL + y + h - 2),
                            (corner_w + 2.0) / 2.0, (corner_h + 2.0) / 2.0, Qt::AbsoluteSize);
    });
}

void sCanvas::draw_triangle(int x1, int y1, int x2, int y2, int x3, int y3, int pen_width,
                            const sColour* pen_colour, const sColour* fill_colour)
{
    with_brush_and_pen(pen_width, pen_colour, fill_colour, [&] {
        const QPoint corners[3] = {QPoint(x1, y1), QPoint(x2, y2), QPoint(x3, y3)};
        dc->drawPolygon(corners, 3);
    });
}

void sCanvas::draw_line(int x1, int y1, int x2, int y2, int width, const sColour* colour)
{
    select_pen(state_pen(colour ? *colour : sColour(0, 0, 0), width));
    // There and back, so that both end points are painted whatever the pen leaves out. A solid
    // pen on whole device pixels paints the same pixels either way, and once is enough; a dotted
    // pen starts its pattern at the line's start, and a scaled line's pixels may be rounded
    // differently from its other end.
    if (dc->pen().style() == Qt::SolidLine && on_whole_pixels(dc->worldTransform())) {
        dc->drawLine(x1, y1, x2, y2);
        return;
    }
    const QLine both[2] = {QLine(x1, y1, x2, y2), QLine(x2, y2, x1, y1)};
    dc->drawLines(both, 2);
}

QBrush sCanvas::state_or_solid(const sColour& colour, int use_state) const
{
    sBrush brush(colour);
    if (use_state != 0)
        brush.create_for_state(colour, dimmed, authorization);
    return brush.get();
}

void sCanvas::frame_region(const QRegion& region, int width, const sColour& colour, int use_state)
{
    // The inside is the region shrunk by a width-by-width square (across, then down); the rest
    // is the frame, as deep as asked wherever the edge runs, inner corners included.
    QRegion across = region;
    for (int k = 1; k <= width; ++k)
        across = across.intersected(region.translated(k, 0)).intersected(region.translated(-k, 0));
    QRegion inside = across;
    for (int k = 1; k <= width; ++k)
        inside = inside.intersected(across.translated(0, k)).intersected(across.translated(0, -k));
    fill_region(region.subtracted(inside), colour, use_state);
}

void sCanvas::fill_region(const QRegion& region, const sColour& colour, int use_state)
{
    const QBrush brush = state_or_solid(colour, use_state);
    for (const QRect& r : region)
        dc->fillRect(r, brush);
}

void sCanvas::draw_text_box(const QString& text, int left, int top, int right, int bottom,
                            const FontSpec* font, const sColour*, int)
{
    select_text_font(font);
    select_text_pen();
    const QRect box = text_box(left, top, right, bottom);
    const long long h = dc->boundingRect(box, WrapFlags, text).height();
    const long long centred_top = box.top() + (0LL + box.height() - h) / 2;
    const QRect centred =
        text_box(box.left(), centred_top, 0LL + box.left() + box.width(), centred_top + h);
    dc->drawText(centred, WrapFlags | Qt::TextDontClip, text);
}

void sCanvas::draw_label(const QString& text, int x, int y, const FontSpec* font, const sColour*,
                         int, const sColour*)
{
    text_out(text, x, y, font);
}

void sCanvas::text_out(const QString& text, int x, int y, const FontSpec* font)
{
    select_text_font(font);
    select_text_pen();
    dc->drawText(QRect(x, y, 0, 0),
                 Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
}

sCanvas::~sCanvas()
{
    put_tools_back();
    put_font_back();
}

void sCanvas::select_text_pen()
{
    // Text is always black: a canvas never sets another text colour. Glyphs take nothing from a
    // pen but its colour, so a solid black pen of the canvas's that a shape left selected draws
    // the same text as the text pen, and spares the painter setting up its drawing twice more.
    const QPen& current = dc->pen();
    if (pen_before && current.style() == Qt::SolidLine &&
        current.brush().style() == Qt::SolidPattern && current.color() == text_pen.color())
        return;
    select_pen(text_pen);
}

void sCanvas::select_text_font(const FontSpec* font)
{
    const FontSpec wanted = font ? *font : FontSpec{};
    if (text_font && text_font->size == wanted.size && text_font->is_bold == wanted.is_bold &&
        text_font->is_italic == wanted.is_italic)
        return;
    if (!font_before)
        font_before = dc->font();
    dc->setFont(sFont::made(wanted));
    text_font = wanted;
}

void sCanvas::put_font_back()
{
    if (!font_before)
        return;
    dc->setFont(*font_before);
    font_before.reset();
    text_font.reset();
}

void sCanvas::measure_wrapped_text(int& width, int& height, const QString& text,
                                   const FontSpec* font)
{
    put_font_back();
    sFont f(font, dc);
    if (font)
        f.select();
    const QRect measured = dc->boundingRect(QRect(0, 0, width, height), WrapFlags, text);
    width = std::max(width, measured.width());
    height = measured.height();
}

void sCanvas::measure_text(int& cx, int& cy, const QString& text, const FontSpec* font)
{
    put_font_back();
    sFont f(font, dc);
    if (font)
        f.select();
    const QSize extent = get_text_extent(text);
    cx = extent.width();
    cy = extent.height();
}

QSize sCanvas::get_text_extent(const QString& text) const
{
    const QFontMetrics metrics = dc->fontMetrics();
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}
