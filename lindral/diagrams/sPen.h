#pragma once

#include "sPainterSelection.h"

#include <QPen>

class sColour;

// A pen that selects itself into a painter and puts the earlier pen back when destroyed.
class sPen : public sPainterTool<QPen, &QPainter::pen, &QPainter::setPen>
{
public:
    // An empty pen, to be given its look by create_for_state.
    explicit sPen(QPainter* dc = nullptr);
    // A solid pen of the colour and width.
    sPen(const sColour& colour, int width, QPainter* dc = nullptr);

    // Dimmed: dotted, one device pixel wide; otherwise solid of the width. Always the colour.
    void create_for_state(const sColour& colour, int width, int dimmed);
};
