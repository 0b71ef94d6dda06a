#pragma once

#include "sSymbolPainter.h"

#include <QString>

// A label: the text of one attribute of its parent model object (named by "link.name"), beside
// or inside a symbol or along a relation. Its size comes from measuring on the canvas, so its
// region is made at the first draw. Labels are never dimmed.
class TextPainter : public sSymbolPainter
{
public:
    void paint(sCanvas& canvas) override;
    void init(sElement* model) override;
    void make_region(sCanvas& canvas) override;
    // Without a canvas nothing changes.
    void set_size(sElement* model, sCanvas* canvas) override;
    void set_position(sElement* model) override;

    const QString& get_text() const { return text; }

private:
    QString text;
    bool is_framed = false;
    bool middle = false;
    bool has_max_width = false;
};
