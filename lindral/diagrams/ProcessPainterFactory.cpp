#include "ProcessPainterFactory.h"

#include "ControlPainter.h"
#include "TextPainter.h"
#include "sActivityPainter.h"
#include "sAnnotationPainter.h"
#include "sBitmapPainter.h"
#include "sDiagramPainter.h"
#include "sHeaderItemPainter.h"
#include "sHeaderPainter.h"
#include "sRelationPainter.h"
#include "sStatePainter.h"

#include <functional>

sElement* ProcessPainterFactory::do_create_element(const sType& type)
{
    // In this order: the first painter type the requested one is or derives from decides.
    static const struct
    {
        sType painter_type;
        sElement* (*make)();
    } table[] = {
        {sType("activity_painter"), []() -> sElement* { return new sActivityPainter; }},
        {sType("state_painter"), []() -> sElement* { return new sStatePainter; }},
        {sType("relation_painter"), []() -> sElement* { return new sRelationPainter; }},
        {sType("control_painter"), []() -> sElement* { return new ControlPainter; }},
        {sType("header_painter"), []() -> sElement* { return new sHeaderPainter; }},
        {sType("headeritem_painter"), []() -> sElement* { return new sHeaderItemPainter; }},
        {sType("text_painter"), []() -> sElement* { return new TextPainter; }},
        {sType("bitmap_painter"), []() -> sElement* { return new sBitmapPainter; }},
        {sType("annotation_painter"), []() -> sElement* { return new sAnnotationPainter; }},
        {sType("diagram_painter"), []() -> sElement* { return new sDiagramPainter; }},
        {sType("symbol_painter"), []() -> sElement* { return new sSymbolPainter; }},
    };
    for (const auto& entry : table)
        if (type.is_of_type(entry.painter_type))
            return entry.make();
    return sElementFactory::do_create_element(type);
}
