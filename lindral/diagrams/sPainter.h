#pragma once

#include <kesto/sColour.h>
#include <kesto/sElement.h>

#include <platform/Service.h>

#include <QPoint>
#include <QRect>
#include <QRegion>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class sCanvas;

// Whether the active workplace document's back-end connection is of release 4, where activities
// are drawn wider. The core installs the test; without one no connection is of release 4.
Service<std::function<bool()>>& active_release4();

// One node of the painter tree that runs beside the model tree: draws its model object (not
// owned) through a canvas and keeps the region used to clip, hit and invalidate it. Painters, like
// all elements, own their children.
class sPainter : public sElement
{
public:
    sPainter();
    ~sPainter() override;

    virtual void paint(sCanvas& canvas) {}
    virtual void paint_selected(sCanvas& canvas) {}
    // Reads what the painter needs from its model object.
    virtual void init(sElement* model) {}
    virtual void make_region(sCanvas& canvas) {}
    // Makes the region when there is none, then paints when the region meets the clip box.
    virtual void draw(sCanvas& canvas);
    // Paints as selected when the model is selectable and the region meets the clip box; never
    // makes the region.
    virtual void draw_selection(sCanvas& canvas);

    sElement* get_model() const { return model; }
    const QRegion* get_region() const { return region.get(); }
    bool hit_test(int x, int y) const;
    // An empty rectangle, or no region, always meets.
    bool meets_clip(const QRect& rectangle) const;
    void read_flags(const sElement& model);
    // Authorisation first, then dimming.
    void apply_flags(sCanvas& canvas) const;

    const sColour* get_fill_colour() const { return fill_colour.get(); }
    const sColour* get_border_colour() const { return border_colour.get(); }
    int get_border_width() const { return border_width; }

    // The two back corners of an arrowhead of width W and length L with its tip at P2 (L 0: the
    // ends of a segment W wide across P2). None for coincident points, which give no direction.
    static std::optional<std::pair<QPoint, QPoint>> arrow_points(QPoint p1, QPoint p2, int w,
                                                                 int l);
    static const sColour& selection_colour();

protected:
    void set_region(QRegion made)
    {
        region_bounds = made.boundingRect();
        region = std::make_unique<QRegion>(std::move(made));
    }

    sElement* model = nullptr; // not owned; the model outlives its painters
    std::unique_ptr<sColour> fill_colour;
    std::unique_ptr<sColour> border_colour;
    int border_width = 0;
    int is_authorized = 1;
    bool is_dimmed = false;
    std::unique_ptr<QRegion> region;
    // The region's bounds, kept beside it: a pass over a large diagram asks every painter whether
    // it meets the clip box, and most answers need not read the region itself.
    QRect region_bounds;
    const int activity_extra_width;
};
