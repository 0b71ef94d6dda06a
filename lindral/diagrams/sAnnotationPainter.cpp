/*
 * Prepares a note once in init and draws it from the stored shapes in paint. Both regions and the
 * outline come from the same position, size and fold, so they have to be rebuilt together when any
 * of these changes. Painting goes from fills to text to lines, which keeps the border on top.
 */
#include "sAnnotationPainter.h"

#include "PainterRegion.h"
#include "sCanvas.h"

#include <model/bus/InternedWord.h>
#include <model/bus/Vocabulary.h>

namespace {

constexpr auto& area_colour_key = interned_word<sKey, "area.color">;
constexpr auto& leaf_colour_key = interned_word<sKey, "leaf.color">;

} // namespace

void sAnnotationPainter::init(sElement* from)
{
    if (!from)
        return;
    sSymbolPainter::init(from);
    text = QString::fromUtf8(static_cast<const char*>(from->get_value(keys::description)));
    fill_colour =
        std::make_unique<sColour>(static_cast<const char*>(from->get_value(area_colour_key())));
    leaf_colour =
        std::make_unique<sColour>(static_cast<const char*>(from->get_value(leaf_colour_key())));
    // Integer division: a height of 40 gives a fold of 10, and a height below 4 gives none.
    const int w = width, h = height, f = height / 4;
    // One unbroken path that ends with the fold's diagonal. At (0, 0) with w 100 and h 40 it runs
    // from (90, 0) round the body and back to (90, 0), then to (100, 10).
    outline = {QPoint(x + w - f, y), QPoint(x, y),         QPoint(x, y + h),
               QPoint(x + w, y + h), QPoint(x + w, y + f), QPoint(x + w - f, y + f),
               QPoint(x + w - f, y), QPoint(x + w, y + f)};
    set_region(painter_region::polygon(
        {{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y + f}, {x + w - f, y + f}, {x + w - f, y}},
        Qt::OddEvenFill));
    leaf_region = std::make_unique<QRegion>(painter_region::polygon(
        {{x + w, y + f}, {x + w - f, y + f}, {x + w - f, y}}, Qt::OddEvenFill));
}

void sAnnotationPainter::paint(sCanvas& canvas)
{
    if (region && fill_colour)
        canvas.fill_region(*region, *fill_colour, 0);
    if (leaf_region && leaf_colour)
        canvas.fill_region(*leaf_region, *leaf_colour, 0);
    canvas.draw_text_box(text, x + 2, y + 2, x + width - 2, y + height - 2, &font,
                         fill_colour.get());
    // Eight points make seven lines; the path is not closed back to its start.
    for (size_t k = 0; k + 1 < outline.size(); ++k)
        canvas.draw_line(outline[k].x(), outline[k].y(), outline[k + 1].x(), outline[k + 1].y(),
                         border_width, border_colour.get());
}
