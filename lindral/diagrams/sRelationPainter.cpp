/*
 * Turns the stored points of a relation into a polyline, a region for clipping and hitting, and an
 * arrowhead. init does the parsing and builds the region at once, so drawing does not have to make
 * it. Painting reuses the points and works out the arrowhead anew each time.
 */
#include "sRelationPainter.h"

#include "ModelUnits.h"
#include "PainterRegion.h"
#include "sCanvas.h"

#include <model/bus/Vocabulary.h>

#include <sstream>

std::vector<QPoint> sRelationPainter::parse_points(const std::string& text)
{
    std::vector<QPoint> parsed;
    std::istringstream in(text);
    for (;;) {
        long x = 0, y = 0;
        char separator = 0;
        // "10,20;30,40" gives (10, 20) and (30, 40). A trailing x without its y is dropped, and a
        // failed read of the last separator ends the loop at the next x.
        if (!(in >> x) || !(in >> separator) || !(in >> y))
            break;
        parsed.emplace_back(painter_region::bound(x), painter_region::bound(y));
        in >> separator;
    }
    return parsed;
}

void sRelationPainter::init(sElement* from)
{
    if (!from)
        return;
    model = from;
    band_width = 8;
    border_colour =
        std::make_unique<sColour>(static_cast<const char*>(from->get_value(keys::border_color)));
    border_width = model_units::read(*from, keys::border_width);
    const char* midpoints = from->get_value(keys::midpoints);
    points = parse_points(midpoints ? midpoints : "");

    std::vector<QRegion> bands;
    bands.reserve(points.size());
    for (size_t i = 1; i < points.size(); ++i) {
        // Length 0 puts both corners level with the end point. The second call runs the other way,
        // which swaps its sides, so the four corners follow the outline without crossing: (10, 4),
        // (10, -4), (0, -4), (0, 4) for a segment from (0, 0) to (10, 0).
        const auto front = arrow_points(points[i - 1], points[i], band_width, 0);
        const auto back = arrow_points(points[i], points[i - 1], band_width, 0);
        if (!front || !back)
            continue; // coincident points: no direction to lay a band across
        bands.push_back(painter_region::polygon(
            {front->first, front->second, back->first, back->second}, Qt::WindingFill));
    }
    // United in pairs, then pairs of pairs: adding each band to the growing whole would cost
    // the square of the points.
    for (size_t step = 1; step < bands.size(); step *= 2)
        for (size_t i = 0; i + step < bands.size(); i += 2 * step)
            bands[i] += bands[i + step];
    set_region(bands.empty() ? QRegion() : bands.front());
    read_flags(*from);
}

void sRelationPainter::paint_outlined(sCanvas& canvas, const sColour* colour)
{
    if (points.size() < 2)
        return;
    for (size_t i = 1; i < points.size(); ++i)
        canvas.draw_line(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y(),
                         border_width, colour);
    const QPoint q = points[points.size() - 2];
    const QPoint r = points.back();
    const auto corners = arrow_points(q, r, 8, 8);
    if (!corners)
        return; // the last segment has no length: no direction for an arrowhead
    arrow_a = corners->first;
    arrow_b = corners->second;
    canvas.draw_line(r.x(), r.y(), arrow_a.x(), arrow_a.y(), border_width, colour);
    canvas.draw_line(r.x(), r.y(), arrow_b.x(), arrow_b.y(), border_width, colour);
}
