/*
 * Turns a requested painter type into a new painter object by searching a fixed table from top to
 * bottom. A match calls that row's maker; a type without a match goes on to the base factory.
 * ProcessView passes this factory to the painter builder.
 */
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

#include <model/bus/Vocabulary.h>

#include <functional>

sElement* ProcessPainterFactory::do_create_element(const sType& type)
{
    // In this order: the first painter type the requested one is or derives from decides.
    static const struct
    {
        // A general type must stand below the types derived from it, or it would catch their
        // requests first.
        sType painter_type;
        sElement* (*make)();
    } table[] = {
        {types::activity_painter, []() -> sElement* { return new sActivityPainter; }},
        {types::state_painter, []() -> sElement* { return new sStatePainter; }},
        {types::relation_painter, []() -> sElement* { return new sRelationPainter; }},
        {types::control_painter, []() -> sElement* { return new ControlPainter; }},
        {types::header_painter, []() -> sElement* { return new sHeaderPainter; }},
        {types::headeritem_painter, []() -> sElement* { return new sHeaderItemPainter; }},
        {types::text_painter, []() -> sElement* { return new TextPainter; }},
        {types::bitmap_painter, []() -> sElement* { return new sBitmapPainter; }},
        {types::annotation_painter, []() -> sElement* { return new sAnnotationPainter; }},
        {types::diagram_painter, []() -> sElement* { return new sDiagramPainter; }},
        {types::symbol_painter, []() -> sElement* { return new sSymbolPainter; }},
    };
    // The test accepts derived types, so a subtype without a row gets its nearest listed ancestor
    // only if that row comes first.
    for (const auto& entry : table)
        if (type.is_of_type(entry.painter_type))
            return entry.make();
    return sElementFactory::do_create_element(type);
}
