#include "PainterRegion.h"

#include <QList>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace painter_region {

namespace {

// The side beyond which an ellipse or a convex polygon is made row by row.
constexpr int LargeShape = 2048;

QRect bounded_box(long long left, long long top, long long right, long long bottom)
{
    const int l = bound(left), t = bound(top), r = bound(right), b = bound(bottom);
    return QRect(QPoint(std::min(l, r), std::min(t, b)), QPoint(std::max(l, r), std::max(t, b)))
        .adjusted(0, 0, -1, -1);
}

} // namespace

int bound(long long coordinate)
{
    return int(std::clamp<long long>(coordinate, -32768, 32767));
}

QRegion rectangle(long long left, long long top, long long right, long long bottom)
{
    return QRegion(bounded_box(left, top, right, bottom));
}

QRegion ellipse(long long left, long long top, long long right, long long bottom)
{
    const QRect box = bounded_box(left, top, right, bottom);
    if (box.isEmpty())
        return QRegion();
    // Qt rasterises an elliptic region into a bitmap of the box: beyond a drawable size that
    // takes seconds and hundreds of megabytes. A large ellipse is made of one band per row.
    if (box.width() <= LargeShape && box.height() <= LargeShape)
        return QRegion(box, QRegion::Ellipse);
    const double a = box.width() / 2.0, b = box.height() / 2.0;
    const double cx = box.left() + a, cy = box.top() + b;
    QList<QRect> rows;
    rows.reserve(box.height());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const double dy = (y + 0.5 - cy) / b;
        const double half = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        const int from = int(std::lround(cx - half)), to = int(std::lround(cx + half));
        if (to > from)
            rows.append(QRect(from, y, to - from, 1));
    }
    QRegion made;
    made.setRects(rows.constData(), int(rows.size()));
    return made;
}

// Whether the closed polygon turns one way only (collinear corners allowed).
bool is_convex(const QPolygon& shape)
{
    int sign = 0;
    const int n = int(shape.size());
    for (int i = 0; i < n; ++i) {
        const QPoint a = shape[i], b = shape[(i + 1) % n], c = shape[(i + 2) % n];
        const long long cross = 1LL * (b.x() - a.x()) * (c.y() - b.y()) -
                                1LL * (b.y() - a.y()) * (c.x() - b.x());
        if (cross == 0)
            continue;
        const int turn = cross > 0 ? 1 : -1;
        if (sign && turn != sign)
            return false;
        sign = turn;
    }
    return true;
}

// Qt turns a polygon into a region edge by edge, reallocating as it goes: a large slanted shape
// costs seconds. A large convex one is made here, one band per row, in one allocation.
QRegion region_of(const QPolygon& shape, Qt::FillRule fill)
{
    const QRect box = shape.boundingRect();
    if ((box.width() <= LargeShape && box.height() <= LargeShape) || !is_convex(shape))
        return QRegion(shape, fill);
    QList<QRect> rows;
    rows.reserve(box.height());
    const int n = int(shape.size());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const double at = y + 0.5;
        double from = 1e18, to = -1e18;
        for (int i = 0; i < n; ++i) {
            const QPointF a = shape[i], b = shape[(i + 1) % n];
            if ((a.y() <= at) == (b.y() <= at))
                continue; // the edge does not cross the row's middle
            const double x = a.x() + (at - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
            from = std::min(from, x);
            to = std::max(to, x);
        }
        if (from > to)
            continue; // the row only touches a corner
        const int left = int(std::lround(std::clamp<double>(from, box.left(), box.right() + 1)));
        const int right = int(std::lround(std::clamp<double>(to, box.left(), box.right() + 1)));
        if (right > left)
            rows.append(QRect(left, y, right - left, 1));
    }
    QRegion made;
    made.setRects(rows.constData(), int(rows.size()));
    return made;
}

QRegion round_rectangle(long long left, long long top, long long right, long long bottom,
                        int corner_w, int corner_h)
{
    const QRect box = bounded_box(left, top, right, bottom);
    if (box.isEmpty())
        return QRegion();
    QPainterPath path;
    path.addRoundedRect(box, std::clamp(corner_w, 0, 65535) / 2.0,
                        std::clamp(corner_h, 0, 65535) / 2.0, Qt::AbsoluteSize);
    return region_of(path.toFillPolygon().toPolygon(), Qt::WindingFill);
}

QRegion polygon(const std::vector<QPoint>& corners, Qt::FillRule fill)
{
    QPolygon shape;
    shape.reserve(int(corners.size()));
    for (const QPoint& p : corners)
        shape << QPoint(bound(p.x()), bound(p.y()));
    return region_of(shape, fill);
}

} // namespace painter_region
