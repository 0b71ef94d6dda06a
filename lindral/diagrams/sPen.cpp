#include "sPen.h"

#include <kesto/sColour.h>

#include <QPainter>

namespace {

QPen make_pen(const sColour& c, int width, Qt::PenStyle style)
{
    QPen pen(QColor(c.red(), c.green(), c.blue()));
    // Width 0 is Qt's cosmetic one-pixel pen, as it is the device's thinnest pen in GDI.
    pen.setWidth(width < 0 ? 0 : width);
    pen.setStyle(style);
    return pen;
}

} // namespace

sPen::sPen(QPainter* dc) : sPainterTool(QPen(Qt::NoPen), dc) {}

sPen::sPen(const sColour& colour, int width, QPainter* dc)
    : sPainterTool(make_pen(colour, width, Qt::SolidLine), dc)
{
}

void sPen::create_for_state(const sColour& colour, int width, int dimmed)
{
    tool = dimmed != 0 ? make_pen(colour, 0, Qt::DotLine) : make_pen(colour, width, Qt::SolidLine);
}
