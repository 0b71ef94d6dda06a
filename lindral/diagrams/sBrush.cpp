/*
 * Turns diagram colours into Qt brushes, either directly or by the state of the element being
 * drawn.
 */
#include "sBrush.h"

#include <kesto/sColour.h>

#include <QPainter>

namespace {

QColor to_qcolor(const sColour& c)
{
    return QColor(c.red(), c.green(), c.blue());
}

} // namespace

sBrush::sBrush(const sColour& colour, QPainter* dc) : sPainterTool(QBrush(to_qcolor(colour)), dc) {}

// Dimming is tested first: a dimmed element with authorization 0 gets the hatch, not the solid
// grey.
void sBrush::create_for_state(const sColour& colour, int dimmed, int authorization)
{
    if (dimmed != 0)
        tool = QBrush(QColor(200, 200, 200), Qt::DiagCrossPattern);
    else if (authorization == 0 || authorization == 2)
        tool = QBrush(QColor(240, 240, 240));
    else
        tool = QBrush(to_qcolor(colour));
}
