#pragma once

#include "DiagramFont.h"
#include "sPainterSelection.h"

#include <shell/CFont.h>

#include <QFont>

#include <optional>

// A diagram font that selects itself into a painter and puts the painter's earlier font back
// when it is destroyed, so a drawing call leaves the painter as it found it.
class sFont : public CFont
{
public:
    explicit sFont(const FontSpec* description = nullptr, QPainter* dc = nullptr);
    ~sFont() override;

    // Makes the font from the description and selects it into `dc` (when given, it becomes this
    // font's painter); returns the font that was selected before.
    QFont select(QPainter* dc = nullptr);

    // The font of the description, made once for each description.
    static QFont made(const FontSpec& description);

    // Height := size * 3 / 2 logical units, face "Arial", bold 700 else 400.
    static int height_for(int size) { return size * 3 / 2; }

private:
    sPainterSelection<QFont, &QPainter::font, &QPainter::setFont> selection;
    std::optional<FontSpec> description;
};
