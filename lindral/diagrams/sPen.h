#pragma once

#include "sPainterSelection.h"

#include <QPen>

class sColour;

// A pen that selects itself into a painter and puts the earlier pen back when destroyed.
class sPen
{
public:
    // An empty pen, to be given its look by create_for_state.
    explicit sPen(QPainter* dc = nullptr);
    // A solid pen of the colour and width.
    sPen(const sColour& colour, int width, QPainter* dc = nullptr);

    // Dimmed: dotted, one device pixel wide; otherwise solid of the width. Always the colour.
    void create_for_state(const sColour& colour, int width, int dimmed);
    // Selects the pen into `dc` (when given, it becomes this pen's painter); returns the pen
    // selected before.
    QPen select(QPainter* dc = nullptr);

    const QPen& get() const { return pen; }

private:
    QPen pen;
    sPainterSelection<QPen, &QPainter::pen, &QPainter::setPen> selection;
};
