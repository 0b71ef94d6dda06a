// The painters of the flow's nodes: activity rectangles, state ellipses with their marks, rounded
// control nodes; their selected and dimmed looks, regions, and the elements they add to their
// models.
#include <diagrams/ControlPainter.h>
#include <diagrams/sActivityPainter.h>
#include <diagrams/sCanvas.h>
#include <diagrams/sStatePainter.h>

#include "PaintFixture.h"

#include <kesto/sElement.h>

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace paint_fixture;

namespace {

// The pixel tests compare colours exactly, so each expectation names either one of these, the
// border green of node() or the paper of the fixture.
const QColor Red(255, 0, 0);
const QColor Black(0, 0, 0);
const QColor Blue(0, 0, 255);
// Line colour of the hatching that a dimmed node shows in place of its solid fill. A single probed
// pixel may fall on a line or on the paper between two lines.
const QColor Hatch(200, 200, 200);

// The result of set_value is dropped, so a value that was refused shows up only later, as a failed
// expectation about the painter.
void set(sElement& e, const char* key, const char* value)
{
    static_cast<void>(e.set_value(sKey(key), sValue(value)));
}

// Reads an attribute back as a string. A missing one becomes "", because a std::string must not be
// built from null; missing and empty therefore compare equal.
std::string text(const sElement* e, const char* key)
{
    const char* t = e->get_value(sKey(key));
    return t ? t : "";
}

// A node model: blue inside, green border 1 wide, authorised.
std::unique_ptr<sElement> node(const char* type, int x, int y, int w, int h)
{
    // The caller owns the model and the painter gets only a raw pointer through init(), so each
    // test declares the model before the painter and thus destroys it after.
    auto model = std::make_unique<sElement>(sType(type));
    set(*model, "position.x", std::to_string(x).c_str());
    set(*model, "position.y", std::to_string(y).c_str());
    set(*model, "size.width", std::to_string(w).c_str());
    set(*model, "size.height", std::to_string(h).c_str());
    set(*model, "lindral_color", "rgb(0,0,255)");
    set(*model, "border.color", "rgb(0,128,0)");
    set(*model, "border.width", "1");
    set(*model, "is_authorized", "1");
    set(*model, "is_selectable", "1");
    return model;
}

// Paints the painter (drawn, then selected when asked) into a fresh image.
QImage paint(sPainter& painter, bool selected, int w = 80, int h = 60)
{
    QImage image = make_image(w, h);
    QPainter dc(&image);
    sCanvas canvas(&dc);
    painter.draw(canvas);
    if (selected)
        painter.draw_selection(canvas);
    return image;
}

} // namespace

TEST(sStatePainterTest, BeginStateDrawsAFilledArrowheadPointingRight)
{
    auto model = node("begin_state", 0, 0, 40, 40);
    set(*model, "begin.state", "1");
    set(*model, "end.state", "1"); // a begin state first
    sStatePainter painter;
    painter.init(model.get());
    // Kind 1 is the begin state. With both flags set this proves that the begin flag outranks the
    // end flag.
    EXPECT_EQ(painter.get_state_kind(), 1);
    const QImage image = paint(painter, false);
    // Corners (12, 30), (12, 10), tip (32, 20).
    for (const QPoint p :
         {QPoint(13, 20), QPoint(13, 12), QPoint(13, 28), QPoint(30, 20), QPoint(20, 20)}) {
        SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
        EXPECT_EQ(at(image, p.x(), p.y()), Black);
    }
    // These probes lie inside the ellipse but outside the mark: (34, 20) is past the tip at x 32,
    // and (10, 20) is left of the base at x 12.
    EXPECT_EQ(at(image, 20, 6), Blue);
    EXPECT_EQ(at(image, 34, 20), Blue);
    EXPECT_EQ(at(image, 10, 20), Blue);
    // The edge from (12, 10) to (32, 20) drops one pixel for every two across, so at x 20 it has
    // reached y 14 and y 13 is just outside.
    EXPECT_EQ(at(image, 20, 13), Blue); // above the arrowhead's upper edge
}

TEST(sStatePainterTest, EndStateDrawsAFilledSquare)
{
    auto model = node("end_state", 0, 0, 40, 40);
    set(*model, "end.state", "1");
    sStatePainter painter;
    painter.init(model.get());
    EXPECT_EQ(painter.get_state_kind(), 2);
    const QImage image = paint(painter, false);
    // Outlined in the border colour, filled black.
    const QRect square(10, 10, 20, 20);
    // The two colours together must fill the box of 20 x 20 = 400 pixels, whichever of them a
    // pixel takes. Any gap showing the blue ellipse would lower the sum.
    EXPECT_EQ(count_colour(image, square, Black) + count_colour(image, square, QColor(0, 128, 0)),
              400);
    // The inner 18 x 18 is entirely black, so the outline can take no more than the one-pixel ring
    // around it.
    EXPECT_EQ(count_colour(image, QRect(11, 11, 18, 18), Black), 18 * 18);
    EXPECT_EQ(at(image, 10, 10), QColor(0, 128, 0));
    // The square covers 10 to 29 on both axes, so 30 and 9 are the first pixels outside it.
    EXPECT_EQ(at(image, 30, 20), Blue);
    EXPECT_EQ(at(image, 20, 30), Blue);
    EXPECT_EQ(at(image, 9, 20), Blue);
}

TEST(sStatePainterTest, OnlyAnOrdinaryStateGetsTheTriggerBitmap)
{
    // The trigger flag is set in three rows, but the mark appears only where neither begin nor end
    // is set. The last row shows that an ordinary state without the flag gets none.
    const struct
    {
        const char* begin;
        const char* end;
        const char* receiving;
        int marks;
    } cases[] = {{"0", "0", "1", 1}, {"1", "0", "1", 0}, {"0", "1", "1", 0}, {"0", "0", "0", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.begin << c.end << c.receiving);
        auto model = node("state", 10, 20, 40, 40);
        set(*model, "begin.state", c.begin);
        set(*model, "end.state", c.end);
        set(*model, "receiving.external.trigger.state", c.receiving);
        sStatePainter painter;
        painter.init(model.get());
        // init() itself puts the mark into the model as a child element; no drawing is needed. The
        // count is asserted because get_member(0) is used next.
        ASSERT_EQ(model->get_n_members(), c.marks);
        if (!c.marks)
            continue;
        const sElement* mark = model->get_member(0);
        EXPECT_EQ(mark->get_type(), sType("bitmap"));
        EXPECT_EQ(text(mark, "bitmap"), "trigger");
        EXPECT_EQ(text(mark, "painter"), "bitmap_painter");
        EXPECT_EQ(text(mark, "is_visible"), "1");
        // The state stands at (10, 20), yet the mark holds 0 and -15: its position does not
        // include that of its node.
        EXPECT_EQ(text(mark, "position.x"), "0");
        EXPECT_EQ(text(mark, "position.y"), "-15");
    }
}

// The ellipse has its centre at (30, 25) and half axes of 20 and 15. The point (11, 11) is within
// the bounding box, but (19/20)² + (14/15)² is about 1.77, more than 1, so it misses. (49, 39)
// mirrors it, and (5, 25) is left of the box altogether.
TEST(sStatePainterTest, CentreHitsAndCornerMisses)
{
    auto model = node("state", 10, 10, 40, 30);
    sStatePainter painter;
    painter.init(model.get());
    EXPECT_TRUE(painter.hit_test(30, 25));
    EXPECT_FALSE(painter.hit_test(11, 11));
    EXPECT_FALSE(painter.hit_test(49, 39));
    EXPECT_FALSE(painter.hit_test(5, 25));
}

TEST(ControlPainterTest, CornersAreAThirdOfTheSizePlusTwo)
{
    auto model = node("control", 0, 0, 60, 30);
    ControlPainter painter;
    painter.init(model.get());
    // 60 / 3 + 2 = 22 across and 30 / 3 + 2 = 12 down, so the two corner sizes follow their own
    // sides.
    EXPECT_EQ(painter.get_corner_width(), 22);
    EXPECT_EQ(painter.get_corner_height(), 12);
    EXPECT_TRUE(painter.hit_test(30, 15));
    EXPECT_FALSE(painter.hit_test(1, 1));
    EXPECT_TRUE(painter.hit_test(30, 1));
    const QImage image = paint(painter, false);
    EXPECT_EQ(at(image, 30, 15), Blue);
    EXPECT_EQ(at(image, 3, 3), paper()); // cut off by the rounded corner
    // The outline's top row is y 2 although the model starts at y 0, while hit_test already
    // accepts y 1 above it.
    EXPECT_EQ(at(image, 30, 2), QColor(0, 128, 0));
}

TEST(sActivityPainterTest, TriggerActivityGetsOneTriggerLabel)
{
    auto model = node("activity", 10, 20, 80, 40);
    set(*model, "category.description", "Trigger");
    sActivityPainter painter;
    painter.init(model.get());
    // The label comes from init(), which adds it to the activity's model.
    ASSERT_EQ(model->get_n_members(), 1);
    const sElement* label = model->get_member(0);
    EXPECT_EQ(label->get_type(), sType("text_painter"));
    const struct
    {
        const char* key;
        const char* value;
    } want[] = {
        {"link.name", "trigger_text"}, {"painter", "text_painter"},         {"is_visible", "1"},
        {"position.type", "BySide"},   {"position.side", "top_from_right"}, {"font.size", "10"},
        {"font.is_bold", "1"}};
    for (const auto& w : want)
        EXPECT_EQ(text(label, w.key), w.value) << w.key;
    // The label does not hold its text. Its link.name gives the attribute of the activity,
    // trigger_text, in which init() stored the description.
    EXPECT_EQ(text(model.get(), "trigger_text"), "Trigger");

    // Any other description adds neither the label nor the attribute; text() returns "" for the
    // missing value.
    auto plain = node("activity", 0, 0, 80, 40);
    set(*plain, "category.description", "Manual");
    sActivityPainter other;
    other.init(plain.get());
    EXPECT_EQ(plain->get_n_members(), 0);
    EXPECT_TRUE(text(plain.get(), "trigger_text").empty());
}

// Runs three painters through dimmed and selected in all four combinations, twelve in total. The
// selection decides the pen colour, the dimming decides whether the outline has gaps and the fill
// is hatched, and neither may disturb the other.
TEST(NodePaintersTest, OutlinesAreRedWhenSelectedAndDottedWhenDimmed)
{
    const struct
    {
        const char* name;
        // Makes a new painter for each combination, so no look is carried over from the one
        // before.
        std::function<std::unique_ptr<sSymbolPainter>()> make;
        const char* type;
        // For a model at y 10 the activity's outline runs in row 10, those of the control and the
        // state in row 12. The control's corners are 50 / 3 + 2 = 18 wide, so x 30 to 39 stays
        // clear of them; the ellipse is flat only for a few pixels around its middle, x 35.
        QRect top_edge; // one row of the outline that runs straight
        QPoint centre;
    } cases[] = {
        {"activity", [] { return std::make_unique<sActivityPainter>(); }, "activity",
         QRect(20, 10, 30, 1), QPoint(35, 30)},
        {"control", [] { return std::make_unique<ControlPainter>(); }, "control",
         QRect(30, 12, 10, 1), QPoint(35, 30)},
        {"state", [] { return std::make_unique<sStatePainter>(); }, "state", QRect(33, 12, 4, 1),
         QPoint(35, 30)},
    };
    for (const auto& c : cases) {
        for (const bool dimmed : {false, true}) {
            for (const bool selected : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.name << (dimmed ? " dimmed" : "")
                                                << (selected ? " selected" : ""));
                auto model = node(c.type, 10, 10, 50, 40);
                set(*model, "is_dimmed", dimmed ? "1" : "0");
                auto painter = c.make();
                painter->init(model.get());
                QImage image = make_image(80, 60);
                {
                    // The enclosing block ends the QPainter before the pixels are read.
                    QPainter dc(&image);
                    sCanvas canvas(&dc);
                    // paint_selected is called without draw() before it, so it has to paint the
                    // whole node, fill included, as the check of the centre shows.
                    if (selected)
                        painter->paint_selected(canvas);
                    else
                        painter->draw(canvas);
                }
                const QColor pen = selected ? Red : QColor(0, 128, 0);
                const int drawn = count_colour(image, c.top_edge, pen);
                if (dimmed) {
                    // A dotted line puts some pixels of the row in the pen colour but not all of
                    // them.
                    EXPECT_GT(drawn, 0);
                    EXPECT_LT(drawn, c.top_edge.width());
                    const QColor centre = at(image, c.centre.x(), c.centre.y());
                    EXPECT_TRUE(centre == Hatch || centre == paper());
                    // The centre pixel alone could be paper in a node with no fill at all; a 6 x 6
                    // patch must contain part of a hatch line.
                    EXPECT_GT(count_colour(image, QRect(c.centre, QSize(6, 6)), Hatch), 0);
                } else {
                    EXPECT_EQ(drawn, c.top_edge.width());
                    EXPECT_EQ(at(image, c.centre.x(), c.centre.y()), Blue);
                }
            }
        }
    }
}

TEST(NodePaintersTest, UnauthorisedNodesAreLightGrey)
{
    auto model = node("activity", 10, 10, 50, 40);
    set(*model, "is_authorized", "0");
    sActivityPainter painter;
    painter.init(model.get());
    const QImage image = paint(painter, false);
    // The fill ignores the blue of lindral_color, while the border keeps its own green.
    EXPECT_EQ(at(image, 35, 30), QColor(240, 240, 240));
    EXPECT_EQ(at(image, 35, 10), QColor(0, 128, 0));
}

TEST(sActivityPainterTest, RegionIsItsRectangle)
{
    auto model = node("activity", 10, 20, 80, 40);
    sActivityPainter painter;
    painter.init(model.get());
    // The region exists after init() alone, before anything is painted.
    ASSERT_NE(painter.get_region(), nullptr);
    EXPECT_EQ(*painter.get_region(), QRegion(10, 20, 80, 40));
}
