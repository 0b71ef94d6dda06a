#pragma once

#include "sPainterSelection.h"

#include <QBrush>

class sColour;

// A brush that selects itself into a painter and puts the earlier brush back when destroyed.
class sBrush : public sPainterTool<QBrush, &QPainter::brush, &QPainter::setBrush>
{
public:
    // An empty brush, to be given its look by create_for_state.
    explicit sBrush(QPainter* dc = nullptr) : sPainterTool(QBrush(), dc) {}
    // A solid brush of the colour.
    sBrush(const sColour& colour, QPainter* dc = nullptr);

    // Dimmed: a grey (200) diagonal cross hatch; else authorisation 0 or 2: solid grey 240; else
    // solid in the colour. Replaces any earlier look.
    void create_for_state(const sColour& colour, int dimmed, int authorization);
};
