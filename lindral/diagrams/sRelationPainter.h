#pragma once

#include "sOutlinePainter.h"
#include "sPainter.h"

#include <QPoint>

#include <string>
#include <vector>

// A relation of the flow: a polyline through the points stored in its model ("midpoints", both
// ends included) with an open arrowhead at the last one. Its region is a band 8 wide along each
// segment. A relation of fewer than two points draws nothing and has an empty region.
class sRelationPainter : public sOutlinePainter<sPainter>
{
public:
    void init(sElement* model) override;

    const std::vector<QPoint>& get_points() const { return points; }
    // The arrowhead's back corners as last drawn.
    QPoint get_arrow_a() const { return arrow_a; }
    QPoint get_arrow_b() const { return arrow_b; }

    // Points written as x, a separator, y and a separator before the next; reading stops at the
    // first malformed point.
    static std::vector<QPoint> parse_points(const std::string& text);

private:
    // The polyline and its arrowhead.
    void paint_outlined(sCanvas& canvas, const sColour* colour) override;

    std::vector<QPoint> points;
    int band_width = 0;
    QPoint arrow_a;
    QPoint arrow_b;
};
