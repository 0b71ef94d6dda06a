#include "DiagramFont.h"

#include "ModelUnits.h"

#include <kesto/sElement.h>
#include <kesto/sKey.h>

namespace {

// Made once: every painter reads the same three keys.
const sKey& size_key()
{
    static const sKey k("font.size");
    return k;
}
const sKey& bold_key()
{
    static const sKey k("font.is_bold");
    return k;
}
const sKey& italic_key()
{
    static const sKey k("font.is_italic");
    return k;
}

} // namespace

void FontSpec::read(const sElement& element)
{
    size = model_units::read(element, size_key(), model_units::font_limit);
    is_bold = int(element.get_value(bold_key())) != 0;
    is_italic = int(element.get_value(italic_key())) != 0;
}
