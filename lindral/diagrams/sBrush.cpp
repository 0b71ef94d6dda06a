#include "sBrush.h"

#include <kesto/sColour.h>

#include <QPainter>

namespace {

QColor to_qcolor(const sColour& c)
{
    return QColor(c.red(), c.green(), c.blue());
}

} // namespace

sBrush::sBrush(const sColour& colour, QPainter* dc) : brush(to_qcolor(colour)), selection(dc) {}

void sBrush::create_for_state(const sColour& colour, int dimmed, int authorization)
{
    if (dimmed != 0)
        brush = QBrush(QColor(200, 200, 200), Qt::DiagCrossPattern);
    else if (authorization == 0 || authorization == 2)
        brush = QBrush(QColor(240, 240, 240));
    else
        brush = QBrush(to_qcolor(colour));
}

QBrush sBrush::select(QPainter* dc)
{
    return selection.select(brush, dc);
}
