/*
 * Provides the drawing, clipping and hit testing shared by the painters. Drawing makes a missing
 * region first and then compares it with the clip box; the region and its cached bounds are set
 * together by set_region. A painter that still has no region is drawn regardless of the clip box,
 * but cannot be hit.
 */
#include "sPainter.h"

#include "ModelUnits.h"
#include "sCanvas.h"

#include <model/bus/Vocabulary.h>

#include <algorithm>
#include <cmath>

Service<std::function<bool()>>& active_release4()
{
    static Service<std::function<bool()>> service;
    return service;
}

namespace {

int extra_width_now()
{
    const auto& test = active_release4().get();
    return test && test() ? 12 : 0;
}

} // namespace

// The width is asked for once, at construction, so a later change of connection does not alter
// painters that already exist.
sPainter::sPainter() : activity_extra_width(extra_width_now()) {}

sPainter::~sPainter() = default;

void sPainter::draw(sCanvas& canvas)
{
    if (!region)
        make_region(canvas);
    if (meets_clip(canvas.get_clip_box()))
        paint(canvas);
}

void sPainter::draw_selection(sCanvas& canvas)
{
    if (model && int(model->get_value(keys::is_selectable)) != 0 &&
        meets_clip(canvas.get_clip_box()))
        paint_selected(canvas);
}

bool sPainter::hit_test(int x, int y) const
{
    return region && region->contains(QPoint(x, y));
}

bool sPainter::meets_clip(const QRect& rectangle) const
{
    if (rectangle.isEmpty() || !region)
        return true;
    if (rectangle.contains(region_bounds)) // a region with bounds is not empty
        return true;
    // The bounds are compared first because that is cheap; the region itself is read just when its
    // box straddles the clip edge.
    return rectangle.intersects(region_bounds) && region->intersects(rectangle);
}

void sPainter::read_flags(const sElement& from)
{
    is_authorized = int(long(from.get_value(keys::is_authorized)));
    is_dimmed = long(from.get_value(keys::is_dimmed)) != 0;
}

void sPainter::apply_flags(sCanvas& canvas) const
{
    canvas.set_authorization(is_authorized);
    canvas.set_dimmed(is_dimmed ? 1 : 0);
}

std::optional<std::pair<QPoint, QPoint>> sPainter::arrow_points(QPoint p1, QPoint p2, int w, int l)
{
    const double vx = double(p2.x()) - p1.x();
    const double vy = double(p2.y()) - p1.y();
    const double d = std::sqrt(vx * vx + vy * vy);
    if (d == 0)
        return std::nullopt;
    const double ux = vx / d, uy = vy / d;
    // The base point lies l back from the tip, and the corners lie w / 2 to either side. From (0,
    // 0) to (10, 0) with w and l 8, the base is (2, 0) and the corners are (2, 4) and (2, -4).
    const double bx = p2.x() - l * ux, by = p2.y() - l * uy;
    const double nx = -uy * (w / 2.0), ny = ux * (w / 2.0);
    // Held: a point far beyond the bound must not turn into an int it does not fit.
    const auto nearest = [](double t) {
        return int(std::clamp(std::floor(t + 0.5), -double(model_units::limit),
                              double(model_units::limit)));
    };
    return std::make_pair(QPoint(nearest(bx + nx), nearest(by + ny)),
                          QPoint(nearest(bx - nx), nearest(by - ny)));
}

const sColour& sPainter::selection_colour()
{
    static const sColour red(255, 0, 0);
    return red;
}
