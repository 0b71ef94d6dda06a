#include "PainterRegion.h"

#include <QList>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <vector>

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

// A rectangle whose corners are quarter ellipses rx by ry, one band per row.
QRegion rounded_rows(const QRect& box, double rx, double ry)
{
    rx = std::clamp(rx, 0.0, box.width() / 2.0);
    ry = std::clamp(ry, 0.0, box.height() / 2.0);
    const double top = box.top(), bottom = box.top() + box.height();
    const double left = box.left(), right = box.left() + box.width();
    QList<QRect> rows;
    rows.reserve(box.height());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const double middle = y + 0.5;
        const double into = std::max(top + ry - middle, middle - (bottom - ry));
        double inset = 0;
        if (ry > 0 && into > 0) {
            const double dy = into / ry;
            inset = rx * (1.0 - std::sqrt(std::max(0.0, 1.0 - dy * dy)));
        }
        const int from = int(std::lround(left + inset)), to = int(std::lround(right - inset));
        if (to > from)
            rows.append(QRect(from, y, to - from, 1));
    }
    QRegion made;
    made.setRects(rows.constData(), int(rows.size()));
    return made;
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
    return rounded_rows(box, box.width() / 2.0, box.height() / 2.0);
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
    // Each edge marks the rows whose middles it crosses: a convex outline crosses every row
    // twice, so this costs the rows plus the corners.
    const int height = box.height();
    std::vector<double> from(std::size_t(height), 1e18), to(std::size_t(height), -1e18);
    const int n = int(shape.size());
    for (int i = 0; i < n; ++i) {
        const QPointF a = shape[i], b = shape[(i + 1) % n];
        if (a.y() == b.y())
            continue;
        const double low = std::min(a.y(), b.y()), high = std::max(a.y(), b.y());
        // The rows y whose middle y + 0.5 lies in [low, high).
        const int first = std::max(box.top(), int(std::ceil(low - 0.5)));
        const int last = std::min(box.bottom(), int(std::ceil(high - 0.5)) - 1);
        for (int y = first; y <= last; ++y) {
            const double x = a.x() + (y + 0.5 - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
            const std::size_t row = std::size_t(y - box.top());
            from[row] = std::min(from[row], x);
            to[row] = std::max(to[row], x);
        }
    }
    QList<QRect> rows;
    rows.reserve(height);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const std::size_t row = std::size_t(y - box.top());
        if (from[row] > to[row])
            continue; // the row only touches a corner
        const int left =
            int(std::lround(std::clamp<double>(from[row], box.left(), box.right() + 1)));
        const int right = int(std::lround(std::clamp<double>(to[row], box.left(), box.right() + 1)));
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
    const double rx = std::clamp(corner_w, 0, 65535) / 2.0;
    const double ry = std::clamp(corner_h, 0, 65535) / 2.0;
    // A large one as a large ellipse is made: Qt's outline of it is slow to turn into a region.
    if (box.width() > LargeShape || box.height() > LargeShape)
        return rounded_rows(box, rx, ry);
    QPainterPath path;
    path.addRoundedRect(box, rx, ry, Qt::AbsoluteSize);
    return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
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
