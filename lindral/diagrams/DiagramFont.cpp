/*
 * Reads an element's font attributes into a FontSpec; a size of 5000 becomes 1024, and -5000
 * becomes -1024.
 */
#include "DiagramFont.h"

#include "ModelUnits.h"

#include <model/bus/Vocabulary.h>

#include <kesto/sElement.h>

void FontSpec::read(const sElement& element)
{
    size = model_units::read(element, keys::font_size, model_units::font_limit);
    is_bold = int(element.get_value(keys::font_is_bold)) != 0;
    is_italic = int(element.get_value(keys::font_is_italic)) != 0;
}
