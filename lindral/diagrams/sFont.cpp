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

sFont::sFont(const FontSpec* description, QPainter* dc) : dc(dc)
{
    if (description)
        this->description = *description;
}

sFont::~sFont()
{
    if (dc && previous)
        dc->setFont(*previous);
}

QFont sFont::select(QPainter* dc)
{
    if (dc)
        this->dc = dc;
    const QFont font = made_font(*this, description.value_or(FontSpec{}));
    if (!this->dc)
        return QFont();
    const QFont before = this->dc->font();
    // Only the first selection remembers: a second one must not make this font its own "before".
    if (!previous)
        previous = before;
    this->dc->setFont(font);
    return before;
}
