// The painter protocol (when a painter is painted and drawn as selected), symbol placement and
// sizing, arrowhead geometry and the bounded region shapes.
#include <diagrams/PainterRegion.h>
#include <diagrams/sCanvas.h>
#include <diagrams/sPainter.h>
#include <diagrams/sSymbolPainter.h>

#include "PaintFixture.h"

#include <kesto/sElement.h>

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <gtest/gtest.h>

#include <memory>

using namespace paint_fixture;

namespace {

void set(sElement& e, const char* key, const char* value)
{
    static_cast<void>(e.set_value(sKey(key), sValue(value)));
}

// Counts its calls; makes the region it is given, if any.
class CountingPainter : public sSymbolPainter
{
public:
    // Left unset, it makes make_region() return without calling set_region(), so the painter has
    // no region at all, which is not the same as holding an empty QRegion.
    std::optional<QRegion> to_make;
    int painted = 0;
    int painted_selected = 0;
    int made = 0;
    void paint(sCanvas&) override { ++painted; }
    void paint_selected(sCanvas&) override { ++painted_selected; }
    void make_region(sCanvas&) override
    {
        ++made;
        if (to_make)
            set_region(*to_make);
    }
};

// A symbol painter initialised from a model of the type and attributes, hung below `parent`
// (owned by it) when one is given.
sSymbolPainter* symbol(sElement& model, sElement* parent)
{
    // The painter goes into the tree before init() reads the model, so its parent is already there
    // when a relative or BySide position is worked out. Without a parent nothing here takes
    // ownership, and the caller must delete the painter.
    auto* painter = new sSymbolPainter;
    if (parent) {
        EXPECT_EQ(parent->insert(painter), 0);
    }
    painter->init(&model);
    return painter;
}

} // namespace

TEST(sPainterTest, DrawPaintsWhenTheRegionMeetsTheClipBoxOrThereIsNoneToTest)
{
    // `painted` is the count for one draw; the loop draws twice and doubles it. The region at (50,
    // 50) misses the 10 x 10 clip and is not painted, but the same region is painted when the clip
    // is empty and the canvas is a WholeArea one.
    const struct
    {
        const char* name;
        std::optional<QRegion> region;
        QRect clip;
        bool whole_area;
        int painted;
    } cases[] = {
        {"no region", std::nullopt, QRect(0, 0, 10, 10), false, 1},
        {"region inside the clip", QRegion(2, 2, 5, 5), QRect(0, 0, 10, 10), false, 1},
        {"region beside the clip", QRegion(50, 50, 5, 5), QRect(0, 0, 10, 10), false, 0},
        {"empty clip box", QRegion(50, 50, 5, 5), QRect(), true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = make_image(100, 100);
        QPainter dc(&image);
        dc.setClipRect(c.clip);
        std::unique_ptr<sCanvas> canvas = c.whole_area
                                              ? std::make_unique<sCanvas>(&dc, sCanvas::WholeArea{})
                                              : std::make_unique<sCanvas>(&dc);
        CountingPainter painter;
        painter.to_make = c.region;
        painter.draw(*canvas);
        // The second draw tells a kept region from one made anew. For the region beside the clip
        // `painted` stays 0 and `made` is still 1, since the region must exist before it can be
        // tested.
        painter.draw(*canvas);
        EXPECT_EQ(painter.painted, 2 * c.painted);
        // The region is made once and kept; a painter that makes none keeps asking.
        EXPECT_EQ(painter.made, c.region ? 1 : 2);
    }
}

TEST(sPainterTest, SelectionIsDrawnOnlyForASelectableModel)
{
    // is_selected is 1 in each round, so the first two rows show that it has no effect while
    // is_selectable is absent or 0. In the last row the model is selectable, but its region at
    // (50, 50) lies off the 20 x 20 image.
    const struct
    {
        const char* selectable; // null: absent
        bool region_outside;
        int want;
    } cases[] = {{nullptr, false, 0}, {"0", false, 0}, {"1", false, 1}, {"1", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.selectable ? c.selectable : "absent") << " " << c.region_outside);
        sElement model;
        set(model, "is_selected", "1");
        if (c.selectable)
            set(model, "is_selectable", c.selectable);
        QImage image = make_image(20, 20);
        QPainter dc(&image);
        sCanvas canvas(&dc);
        CountingPainter painter;
        painter.init(&model);
        if (c.region_outside)
            painter.to_make = QRegion(50, 50, 5, 5);
        painter.draw(canvas);
        painter.draw_selection(canvas);
        EXPECT_EQ(painter.painted_selected, c.want);
    }
}

TEST(sPainterTest, SymbolSelectionIsASolidRedFrameAlsoWhenDimmed)
{
    class Boxed : public sSymbolPainter
    {
    public:
        void make_region(sCanvas&) override { set_region(QRegion(10, 10, 20, 20)); }
    };
    for (int dimmed : {0, 1}) {
        SCOPED_TRACE(dimmed);
        sElement model;
        set(model, "is_dimmed", dimmed ? "1" : "0");
        set(model, "is_selectable", "1");
        QImage image = make_image(40, 40);
        {
            // The QPainter ends with this block, which finishes the painting before the pixels are
            // counted.
            QPainter dc(&image);
            sCanvas canvas(&dc);
            Boxed painter;
            painter.init(&model);
            painter.draw(canvas);
            // Puts the model's dimmed flag on the canvas just before the selection is drawn. The
            // frame must be solid regardless; a dotted one would fall short of the counts of 40
            // below.
            painter.apply_flags(canvas);
            painter.draw_selection(canvas);
        }
        const QColor red(255, 0, 0);
        // The frame is two units thick and lies inside the region, which spans 10 to 29. Its top
        // strip is 20 x 2 = 40 pixels, its right one, columns 28 and 29, is 2 x 20 = 40. (12, 12)
        // is the first pixel within the frame, (30, 30) the first past the region's corner.
        EXPECT_EQ(count_colour(image, QRect(10, 10, 20, 2), red), 40);
        EXPECT_EQ(count_colour(image, QRect(28, 10, 2, 20), red), 40);
        EXPECT_EQ(at(image, 12, 12), paper());
        EXPECT_EQ(at(image, 30, 30), paper());
    }
}

TEST(sPainterTest, FlagsAreCopiedFromTheModelAndPassedToTheCanvas)
{
    // The authorization keeps its number, so 2 stays 2, while dimmed is reduced to 0 or 1, so 7
    // becomes 1. Absent keys read as 0.
    const struct
    {
        const char* authorized; // null: absent
        const char* dimmed;
        int want_authorized;
        int want_dimmed;
    } cases[] = {{"2", "1", 2, 1}, {"1", "0", 1, 0}, {nullptr, nullptr, 0, 0}, {"0", "7", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.authorized ? c.authorized : "absent"));
        sElement model;
        if (c.authorized)
            set(model, "is_authorized", c.authorized);
        if (c.dimmed)
            set(model, "is_dimmed", c.dimmed);
        sSymbolPainter painter;
        painter.read_flags(model);
        QImage image = make_image(4, 4);
        QPainter dc(&image);
        sCanvas canvas(&dc);
        painter.apply_flags(canvas);
        EXPECT_EQ(canvas.get_authorization(), c.want_authorized);
        EXPECT_EQ(canvas.get_dimmed(), c.want_dimmed);
    }
}

TEST(sSymbolPainterTest, InitReadsSizePositionColoursBorderAndFont)
{
    sElement model;
    set(model, "size.width", "80");
    set(model, "size.height", "40");
    set(model, "position.x", "15");
    set(model, "position.y", "25");
    set(model, "lindral_color", "rgb(1,2,3)");
    set(model, "border.color", "rgb(4,5,6)");
    set(model, "border.width", "3");
    set(model, "font.size", "9");
    set(model, "font.is_bold", "1");
    sSymbolPainter painter;
    painter.init(&model);
    EXPECT_EQ(painter.get_model(), &model);
    EXPECT_EQ(QRect(painter.get_x(), painter.get_y(), painter.get_width(), painter.get_height()),
              QRect(15, 25, 80, 40));
    ASSERT_TRUE(painter.get_fill_colour());
    ASSERT_TRUE(painter.get_border_colour());
    // A colour converts to one number with red in the highest of three bytes: 1 * 65536 + 2 * 256
    // + 3 = 0x010203.
    EXPECT_EQ(long(*painter.get_fill_colour()), 0x010203);
    EXPECT_EQ(long(*painter.get_border_colour()), 0x040506);
    EXPECT_EQ(painter.get_border_width(), 3);
    EXPECT_EQ(painter.get_font().size, 9);
    EXPECT_TRUE(painter.get_font().is_bold);
    // A plain symbol painter anchors items; it has no outline of its own.
    EXPECT_EQ(painter.get_region(), nullptr);
}

TEST(sSymbolPainterTest, ItemsBesideASymbolLineUpWithTwoUnitGaps)
{
    // At the top y is 50 - 10 - 2 = 38, and the second item follows the first width: 100 + 16 + 2
    // = 118. From the right, the first starts at 160 - 16 = 144 and the second at 144 - 2 - 20 =
    // 122, so there its own width counts. On the left, x is 100 - 2 - 16 = 82, then 100 - 2 - 20 =
    // 78. The middle does not advance: it adds (60 - 16) / 2 = 22, then (60 - 20) / 2 = 20, to
    // 100. "Top" does not match "top" and is placed as the middle.
    const struct
    {
        const char* side;
        QPoint first;
        QPoint second;
    } cases[] = {
        // Parent (100, 50) 60 x 30; items 16 then 20 wide, 10 high.
        {"top", {100, 38}, {118, 38}},
        {"top_from_right", {144, 38}, {122, 38}},
        {"right", {162, 50}, {162, 62}},
        {"left", {82, 50}, {78, 62}},
        {"right_from_bottom", {162, 80}, {162, 68}},
        {"bottom", {100, 82}, {118, 82}},
        {"middle", {122, 60}, {120, 60}},
        {"Top", {122, 60}, {120, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        sElement parent_model;
        set(parent_model, "position.x", "100");
        set(parent_model, "position.y", "50");
        set(parent_model, "size.width", "60");
        set(parent_model, "size.height", "30");
        // root owns the parent painter, which in turn owns the items. A fresh tree in each round
        // keeps the items of one side from shifting those of the next.
        sElement root;
        sSymbolPainter* parent = symbol(parent_model, &root);
        QPoint got[2];
        const int widths[2] = {16, 20};
        for (int i = 0; i < 2; ++i) {
            sElement item;
            set(item, "position.type", "BySide");
            set(item, "position.side", c.side);
            set(item, "size.width", std::to_string(widths[i]).c_str());
            set(item, "size.height", "10");
            sSymbolPainter* placed = symbol(item, parent);
            got[i] = QPoint(placed->get_x(), placed->get_y());
        }
        EXPECT_EQ(got[0], c.first);
        EXPECT_EQ(got[1], c.second);
    }
}

TEST(sSymbolPainterTest, PositionIsRelativeToASymbolParentOnly)
{
    sElement parent_model;
    set(parent_model, "position.x", "200");
    set(parent_model, "position.y", "100");
    set(parent_model, "size.width", "40");
    sElement root;
    sSymbolPainter* parent = symbol(parent_model, &root);

    sElement relative;
    set(relative, "position.x", "5");
    set(relative, "position.y", "-15");
    sSymbolPainter* inside = symbol(relative, parent);
    EXPECT_EQ(QPoint(inside->get_x(), inside->get_y()), QPoint(205, 85));

    // Below a plain element the position stands as it is.
    sSymbolPainter* absolute = symbol(relative, &root);
    EXPECT_EQ(QPoint(absolute->get_x(), absolute->get_y()), QPoint(5, -15));

    // An odd remainder is halved downwards: (40 - 11) / 2 gives 14, measured from a parent without
    // a position, which stands at 0.
    sElement middle;
    set(middle, "position.type", "BySide");
    set(middle, "position.side", "middle");
    set(middle, "size.width", "11");
    sElement zero_model;
    set(zero_model, "size.width", "40");
    sSymbolPainter* at_zero = symbol(zero_model, &root);
    sSymbolPainter* centred = symbol(middle, at_zero);
    EXPECT_EQ(centred->get_x(), 14);

    sElement by_side;
    set(by_side, "position.type", "BySide");
    set(by_side, "position.side", "top");
    set(by_side, "position.x", "30");
    set(by_side, "position.y", "40");
    // BySide needs a symbol parent to stand beside. Below a plain element the item lands at (0,
    // 0), and the 30 and 40 in its model go unused.
    sElement plain;
    auto* orphan = new sSymbolPainter;
    ASSERT_EQ(plain.insert(orphan), 0);
    orphan->init(&by_side);
    EXPECT_EQ(QPoint(orphan->get_x(), orphan->get_y()), QPoint(0, 0));
}

TEST(sSymbolPainterTest, OnlyAnExactActivityIsWidenedOnReleaseFour)
{
    // The width goes from 80 to 92 only when type and release both fit. "activity_like" shows that
    // the type is compared as a whole, not by its beginning.
    const struct
    {
        const char* type;
        bool release4;
        int width;
    } cases[] = {{"activity", true, 92},
                 {"activity", false, 80},
                 {"state", true, 80},
                 {"activity_like", true, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.release4);
        ScopedService<std::function<bool()>> release(active_release4(), [&] { return c.release4; });
        sElement model{sType(c.type)};
        set(model, "size.width", "80");
        sSymbolPainter painter;
        painter.init(&model);
        EXPECT_EQ(painter.get_width(), c.width);
    }
}

TEST(sPainterTest, ArrowPoints)
{
    // The arrowhead's base lies `l` back from p2 along the line, and its corners w / 2 to either
    // side. For (0, 0) to (10, 0) with 8 and 8 that gives x = 10 - 8 = 2 and y = 4 and -4. Length
    // 0 puts the corners level with p2; -5 puts them beyond it, at 110 + 5 = 115.
    const struct
    {
        QPoint p1, p2;
        int w, l;
        QPoint a, b;
    } cases[] = {
        {{0, 0}, {10, 0}, 8, 8, {2, 4}, {2, -4}},
        {{0, 0}, {0, 10}, 8, 0, {-4, 10}, {4, 10}},
        {{10, 20}, {110, 20}, 8, -5, {115, 24}, {115, 16}},
        {{0, 20}, {32, 20}, 20, 20, {12, 30}, {12, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p2.x() << "," << c.p2.y() << " " << c.l);
        const auto got = sPainter::arrow_points(c.p1, c.p2, c.w, c.l);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->first, c.a);
        EXPECT_EQ(got->second, c.b);
    }
    // Coincident points give no direction, so no corners.
    EXPECT_FALSE(sPainter::arrow_points({5, 5}, {5, 5}, 8, 8));
}

TEST(PainterRegionTest, FileCoordinatesAreBoundedToSixteenBits)
{
    const QRegion tall = painter_region::ellipse(0, 0, 40, 50'000'000);
    EXPECT_LE(tall.boundingRect().bottom(), 32767);
    EXPECT_LE(tall.rectCount(), 65536);
    // The right edge is cut to 32767 and is exclusive, so the last column is 32766; likewise
    // bottom 10 gives the last row 9. QRect takes both corners as inclusive.
    const QRegion wide = painter_region::rectangle(-9'000'000'000LL, 0, 9'000'000'000LL, 10);
    EXPECT_EQ(wide.boundingRect(), QRect(QPoint(-32768, 0), QPoint(32766, 9)));
    const QRegion poly =
        painter_region::polygon({{0, 0}, {0, 80'000'000}, {10, 80'000'000}}, Qt::WindingFill);
    EXPECT_LE(poly.boundingRect().bottom(), 32767);
    // Ordinary shapes are exact: right and bottom exclusive.
    EXPECT_EQ(painter_region::rectangle(10, 20, 30, 40), QRegion(10, 20, 20, 20));
    // (0, 0) is cut off by the rounded corner, while (30, 0) lies on the straight part of the top
    // edge, midway between the corners.
    const QRegion round = painter_region::round_rectangle(0, 0, 60, 30, 22, 12);
    EXPECT_TRUE(round.contains(QPoint(30, 15)));
    EXPECT_FALSE(round.contains(QPoint(0, 0)));
    EXPECT_TRUE(round.contains(QPoint(30, 0)));
}

namespace {

// The area of a region, in unit squares.
long long area(const QRegion& region)
{
    // The rectangles of a QRegion do not overlap, so their areas can simply be added. 1LL makes
    // each product 64-bit before it could overflow an int.
    long long sum = 0;
    for (const QRect& r : region)
        sum += 1LL * r.width() * r.height();
    return sum;
}

} // namespace

// Shapes beyond the drawable size are made row by row; they cover what Qt's own shapes cover,
// but for a unit at the edges.
TEST(PainterRegionTest, LargeShapesCoverWhatQtsShapesCover)
{
    // QRect takes a position and a size, painter_region the edges: -100 + 3000 = 2900 and -50 +
    // 2500 = 2450. Likewise Qt's corner radii of 600 and 400 stand against whole axes of 1200 and
    // 800 below.
    const QRect box(-100, -50, 3000, 2500);
    QPainterPath rounded;
    rounded.addRoundedRect(box, 600, 400, Qt::AbsoluteSize);
    // A long strip about 10 units wide: the short side (-6, 8) has length 10 and is nearly at
    // right angles to the long one.
    const QPolygon band{{0, 0}, {2900, 2300}, {2894, 2308}, {-6, 8}};
    const struct
    {
        const char* shape;
        QRegion ours;
        QRegion qt;
    } cases[] = {
        {"ellipse", painter_region::ellipse(-100, -50, 2900, 2450),
         QRegion(box, QRegion::Ellipse)},
        {"rounded rectangle", painter_region::round_rectangle(-100, -50, 2900, 2450, 1200, 800),
         QRegion(rounded.toFillPolygon().toPolygon(), Qt::WindingFill)},
        {"slanted band",
         painter_region::polygon({band[0], band[1], band[2], band[3]}, Qt::WindingFill),
         QRegion(band, Qt::WindingFill)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        // If Qt's region were empty, an empty one of ours would pass the next check. The ellipse
        // has 2500 rows, so about 5000 units of difference are allowed in an area near 5.9
        // million.
        ASSERT_GT(area(c.qt), 0);
        // At most a unit at either edge of every row.
        EXPECT_LE(area(c.ours.xored(c.qt)), 2LL * c.qt.boundingRect().height());
        EXPECT_TRUE(c.ours.boundingRect().adjusted(-2, -2, 2, 2).contains(c.qt.boundingRect()));
    }
    // The ellipse's corners stay out, its centre in.
    const QRegion ellipse = painter_region::ellipse(-100, -50, 2900, 2450);
    // The centre is (-100 + 2900) / 2 = 1400 and (-50 + 2450) / 2 = 1200. The other two points are
    // 5 units in from opposite corners of the box, within the box but outside the curve.
    EXPECT_TRUE(ellipse.contains(QPoint(1400, 1200)));
    EXPECT_FALSE(ellipse.contains(QPoint(-95, -45)));
    EXPECT_FALSE(ellipse.contains(QPoint(2895, 2445)));
}
