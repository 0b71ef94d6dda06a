#pragma once

#include <QPoint>
#include <QRegion>

#include <vector>

// The region shapes painters outline themselves with, in logical units, right and bottom
// exclusive. Coordinates come from diagram files, so every one is bounded to 16 bits: a shape
// millions of units tall would otherwise build a region of millions of bands.
namespace painter_region {

int bound(long long coordinate);

QRegion rectangle(long long left, long long top, long long right, long long bottom);
QRegion ellipse(long long left, long long top, long long right, long long bottom);
// corner_w and corner_h are the corner ellipse's full size.
QRegion round_rectangle(long long left, long long top, long long right, long long bottom,
                        int corner_w, int corner_h);
QRegion polygon(const std::vector<QPoint>& corners, Qt::FillRule fill);

} // namespace painter_region
