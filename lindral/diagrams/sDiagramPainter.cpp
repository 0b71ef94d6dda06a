/*
 * Takes the diagram's region from the canvas at each paint.
 */
#include "sDiagramPainter.h"

#include "sCanvas.h"

void sDiagramPainter::make_region(sCanvas& canvas)
{
    // Stays empty unless the canvas draws on a widget.
    QRegion visible;
    canvas.clip_to_client(visible);
    set_region(visible);
}

void sDiagramPainter::paint(sCanvas& canvas)
{
    make_region(canvas);
}
