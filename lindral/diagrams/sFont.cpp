#include "sFont.h"

#include <QPainter>

#include <map>
#include <tuple>

namespace {

// Made fonts by description: making one asks the font configuration each time, and a diagram
// draws hundreds of texts in a few descriptions. UI thread only, like all painting.
QFont made_font(sFont& font, const FontSpec& font_spec)
{
    static std::map<std::tuple<int, bool, bool>, QFont> made;
    const auto key = std::make_tuple(font_spec.size, font_spec.is_bold, font_spec.is_italic);
    if (const auto found = made.find(key); found != made.end())
        return found->second;
    CreateAppFont(font, sFont::height_for(font_spec.size), font_spec.is_bold, font_spec.is_italic,
                  "Arial");
    return made.emplace(key, font.GetFont()).first->second;
}

} // namespace

sFont::sFont(const FontSpec* description, QPainter* dc) : selection(dc)
{
    if (description)
        this->description = *description;
}

sFont::~sFont() = default;

QFont sFont::made(const FontSpec& description)
{
    sFont scratch;
    return made_font(scratch, description);
}

QFont sFont::select(QPainter* dc)
{
    return selection.select(made_font(*this, description.value_or(FontSpec{})), dc);
}
