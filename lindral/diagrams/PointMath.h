#pragma once

#include <QPoint>

#include <cmath>

// The difference of two points, component by component.
inline QPoint point_difference(const QPoint& a, const QPoint& b)
{
    return a - b;
}

// The length of a vector; the products are taken on the integer components (as 64 bits, so
// file coordinates cannot overflow them).
inline double vector_length(const QPoint& v)
{
    const long long x = v.x(), y = v.y();
    return std::sqrt(double(x * x + y * y));
}
