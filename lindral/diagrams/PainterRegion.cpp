#include "PainterRegion.h"

#include <QPainterPath>
#include <QPolygon>

#include <algorithm>

namespace painter_region {

namespace {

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
    return box.isEmpty() ? QRegion() : QRegion(box, QRegion::Ellipse);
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
    return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
}

QRegion polygon(const std::vector<QPoint>& corners, Qt::FillRule fill)
{
    QPolygon shape;
    shape.reserve(int(corners.size()));
    for (const QPoint& p : corners)
        shape << QPoint(bound(p.x()), bound(p.y()));
    return QRegion(shape, fill);
}

} // namespace painter_region
