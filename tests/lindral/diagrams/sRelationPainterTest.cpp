// The relation painter: reading its point list, the polyline and open arrowhead it draws, and
// the band region it is hit by.
#include <diagrams/sCanvas.h>
#include <diagrams/sRelationPainter.h>

#include "PaintFixture.h"

#include <kesto/sElement.h>

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace paint_fixture;

namespace {

void set(sElement& e, const char* key, const char* value)
{
    static_cast<void>(e.set_value(sKey(key), sValue(value)));
}

// init() is given a plain pointer to this model, so the caller keeps the model alive while the
// painter is in use. Without is_selectable, draw_selection() would draw nothing.
std::unique_ptr<sElement> relation(const char* midpoints, const char* dimmed = "0")
{
    auto model = std::make_unique<sElement>(sType("transition"));
    set(*model, "midpoints", midpoints);
    set(*model, "border.color", "rgb(0,0,255)");
    set(*model, "border.width", "1");
    set(*model, "is_authorized", "1");
    set(*model, "is_dimmed", dimmed);
    set(*model, "is_selectable", "1");
    return model;
}

} // namespace

TEST(sRelationPainterTest, PointsAreReadUntilTheFirstMalformedOne)
{
    // Reading stops at the first bad pair and keeps what came before: in "1,2;3,x;5,6" the good
    // pair 5,6 is no longer reached, and in "1,2;3" the half pair is dropped. Blanks around
    // numbers and a closing separator do no harm. A number too large for the coordinate range is
    // cut to 32767 and does not count as malformed.
    const struct
    {
        const char* text;
        std::vector<QPoint> want;
    } cases[] = {
        {"10,20;110,20;110,80", {{10, 20}, {110, 20}, {110, 80}}},
        {"10,20", {{10, 20}}},
        {"10:20/30:40", {{10, 20}, {30, 40}}},
        {" 10 , -20 ; 30,40;", {{10, -20}, {30, 40}}},
        {"1,2;3,x;5,6", {{1, 2}}},
        {"1,2;3", {{1, 2}}},
        {"", {}},
        {"abc", {}},
        {"99999999999,1", {{32767, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sRelationPainter::parse_points(c.text), c.want);
    }
}

TEST(sRelationPainterTest, PolylineEndsInAnOpenArrowheadAtTheLastPoint)
{
    auto model = relation("10,20;110,20;110,80");
    sRelationPainter painter;
    painter.init(model.get());
    QImage image = make_image(140, 100);
    {
        QPainter dc(&image);
        sCanvas canvas(&dc);
        painter.draw(canvas);
    }
    // The last segment runs down from (110, 20) to (110, 80), so the arrowhead's base is at y = 80
    // - 8 = 72 and its corners are 4 to either side of x = 110.
    EXPECT_EQ(painter.get_arrow_a(), QPoint(106, 72));
    EXPECT_EQ(painter.get_arrow_b(), QPoint(114, 72));
    const QColor blue(0, 0, 255);
    for (const QPoint p : {QPoint(10, 20), QPoint(60, 20), QPoint(110, 20), QPoint(110, 50),
                           QPoint(110, 80), QPoint(106, 72), QPoint(114, 72), QPoint(108, 76)}) {
        SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
        EXPECT_EQ(at(image, p.x(), p.y()), blue);
    }
    // The line starts and ends exactly on its points: the pixel below the tip and the one left of
    // the start stay paper.
    EXPECT_EQ(at(image, 110, 81), paper());
    EXPECT_EQ(at(image, 9, 20), paper());
    EXPECT_EQ(at(image, 106, 76), paper()); // open: nothing between the arrow's sides
}

TEST(sRelationPainterTest, SelectedIsAllRedAndDimmedIsDotted)
{
    for (const bool dimmed : {false, true}) {
        SCOPED_TRACE(dimmed);
        auto model = relation("10,20;110,20;110,80", dimmed ? "1" : "0");
        sRelationPainter painter;
        painter.init(model.get());
        QImage image = make_image(140, 100);
        {
            QPainter dc(&image);
            sCanvas canvas(&dc);
            painter.draw(canvas);
            painter.draw_selection(canvas);
        }
        const int red = count_colour(image, image.rect(), QColor(255, 0, 0));
        // The blue line was drawn first, so a count of 0 means the selection covers each of its
        // pixels. When dimmed, the red dots must therefore fall on the blue ones.
        EXPECT_EQ(count_colour(image, image.rect(), QColor(0, 0, 255)), 0);
        if (!dimmed) {
            // The segments are 100 and 60 units long, so a solid polyline exceeds 160 pixels once
            // its end pixels and the arrowhead are counted.
            EXPECT_GT(red, 100 + 60);
            EXPECT_EQ(at(image, 106, 72), QColor(255, 0, 0));
        } else {
            EXPECT_GT(red, 40);
            // The strip is the inside of the first segment, x from 11 to 108. A solid line would
            // fill all 98 pixels, so fewer means there are gaps.
            EXPECT_LT(count_colour(image, QRect(11, 20, 98, 1), QColor(255, 0, 0)), 98);
        }
    }
}

TEST(sRelationPainterTest, BandAlongEachSegmentIsHit)
{
    auto model = relation("10,20;110,20;110,80");
    sRelationPainter painter;
    painter.init(model.get());
    // The band reaches at least 3 units to either side of the line and less than 6, as 17 and 23
    // hit around y = 20 but 14 and 26 do not. (5, 20) and (110, 85) lie past the ends. (60, 50) is
    // inside the polyline's bounding box, so a test against the box alone would wrongly hit it.
    // Nothing is drawn first: the region is there after init().
    const struct
    {
        QPoint p;
        bool hit;
    } cases[] = {
        {{50, 20}, true},   {{50, 17}, true},   {{50, 23}, true},  {{50, 26}, false},
        {{50, 14}, false},  {{110, 50}, true},  {{113, 50}, true}, {{117, 50}, false},
        {{110, 85}, false}, {{115, 85}, false}, {{5, 20}, false},  {{60, 50}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y());
        EXPECT_EQ(painter.hit_test(c.p.x(), c.p.y()), c.hit);
    }
}

TEST(sRelationPainterTest, FewerThanTwoPointsOrNoLengthDrawsNothingAndHasAnEmptyRegion)
{
    for (const char* midpoints : {"", "10,20", "30,30;30,30"}) {
        SCOPED_TRACE(midpoints);
        auto model = relation(midpoints);
        sRelationPainter painter;
        painter.init(model.get());
        // The region must exist and be empty. A null pointer would mean that none was made, and
        // the next line could not read it.
        ASSERT_NE(painter.get_region(), nullptr);
        EXPECT_TRUE(painter.get_region()->isEmpty());
        QImage image = make_image(60, 60);
        {
            QPainter dc(&image);
            sCanvas canvas(&dc);
            painter.draw(canvas);
            painter.draw_selection(canvas);
        }
        // Two coincident points still make a line of one pixel, but no arrowhead.
        EXPECT_LE(count_if(image, image.rect(), [](QColor c) { return c != paper(); }), 1);
    }
    // A zero-length segment inside a polyline adds no band; the others stay.
    auto model = relation("10,10;10,10;50,10");
    sRelationPainter painter;
    painter.init(model.get());
    EXPECT_TRUE(painter.hit_test(30, 10));
}
