#pragma once

#include "sSymbolPainter.h"

#include <QPoint>
#include <QRegion>
#include <QString>

#include <array>
#include <memory>

// A note: a filled rectangle whose top-right corner (a quarter of its height) is folded over,
// with its description wrapped inside. Its region is the body without the folded corner.
class sAnnotationPainter : public sSymbolPainter
{
public:
    void paint(sCanvas& canvas) override;
    void init(sElement* model) override;

    const QRegion* get_leaf_region() const { return leaf_region.get(); }

private:
    QString text;
    std::array<QPoint, 8> outline{};
    std::unique_ptr<QRegion> leaf_region;
    std::unique_ptr<sColour> leaf_colour;
};
