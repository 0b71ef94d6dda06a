/*
 * Gives painters shared key and type objects through small accessor functions, so that repeated
 * lookups build nothing new. An accessor constructs its object from the text on its first call and
 * returns a reference to that same object afterwards.
 */
#pragma once
// The attribute keys the painters read from their model objects, made once for the process.

#include <kesto/sKey.h>
#include <kesto/sType.h>

namespace painter_words {

// The static sits inside an inline function, so all source files including this header share one
// key, and it is ready even when called during another static's initialisation.
#define LINDRAL_PAINTER_KEY(name, text)                                                            \
    inline const sKey& name()                                                                      \
    {                                                                                              \
        static const sKey k(text);                                                                 \
        return k;                                                                                  \
    }

LINDRAL_PAINTER_KEY(is_selectable, "is_selectable")
LINDRAL_PAINTER_KEY(is_selected, "is_selected")
LINDRAL_PAINTER_KEY(is_visible, "is_visible")
LINDRAL_PAINTER_KEY(size_width, "size.width")
LINDRAL_PAINTER_KEY(size_height, "size.height")
LINDRAL_PAINTER_KEY(position_x, "position.x")
LINDRAL_PAINTER_KEY(position_y, "position.y")
LINDRAL_PAINTER_KEY(position_type, "position.type")
LINDRAL_PAINTER_KEY(position_side, "position.side")
LINDRAL_PAINTER_KEY(lindral_color, "lindral_color")
LINDRAL_PAINTER_KEY(border_color, "border.color")
LINDRAL_PAINTER_KEY(border_width, "border.width")

#undef LINDRAL_PAINTER_KEY

inline const sType& activity()
{
    static const sType t("activity");
    return t;
}

} // namespace painter_words
