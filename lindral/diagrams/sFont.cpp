#include "sFont.h"

#include <QPainter>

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
    const FontSpec spec = description.value_or(FontSpec{});
    CreateAppFont(*this, height_for(spec.size), spec.is_bold, spec.is_italic, "Arial");
    if (!this->dc)
        return QFont();
    const QFont before = this->dc->font();
    // Only the first selection remembers: a second one must not make this font its own "before".
    if (!previous)
        previous = before;
    this->dc->setFont(GetFont());
    return before;
}
