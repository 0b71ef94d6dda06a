#pragma once

#include "sSymbolPainter.h"

// The diagram as a whole: draws nothing; its region is the visible part of the view, taken anew
// at every paint so it follows scrolling and zooming, and everything below it is placed relative
// to the diagram's position.
class sDiagramPainter : public sSymbolPainter
{
public:
    void paint(sCanvas& canvas) override;
    void make_region(sCanvas& canvas) override;
};
