// The font, brush and pen the canvas draws with: what each state looks like, and that each
// puts the painter's earlier tool back.
#include <diagrams/DiagramFont.h>
#include <diagrams/PointMath.h>
#include <diagrams/sBrush.h>
#include <diagrams/sFont.h>
#include <diagrams/sPen.h>

#include "PaintFixture.h"

#include <kesto/sColour.h>
#include <kesto/sElement.h>

#include <QPainter>

#include <gtest/gtest.h>

using namespace paint_fixture;

namespace {

void set(sElement& e, const char* key, const char* value)
{
    static_cast<void>(e.set_value(sKey(key), sValue(value)));
}

} // namespace

TEST(FontSpecTest, ReadsSizeAndFlagsFromTheElement)
{
    // A flag is true for a number other than 0, so "2" counts as set, while "x" and the empty
    // string read as false.
    const struct
    {
        const char* size;
        const char* bold;
        const char* italic;
        int want_size;
        bool want_bold;
        bool want_italic;
    } cases[] = {{"8", "1", "0", 8, true, false},
                 {"10", "0", "2", 10, false, true},
                 {"12", "x", "", 12, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // A new element and a new FontSpec for each case, so no flag is carried over from the case
        // before.
        sElement e;
        set(e, "font.size", c.size);
        set(e, "font.is_bold", c.bold);
        set(e, "font.is_italic", c.italic);
        FontSpec font_spec;
        font_spec.read(e);
        EXPECT_EQ(font_spec.size, c.want_size);
        EXPECT_EQ(font_spec.is_bold, c.want_bold);
        EXPECT_EQ(font_spec.is_italic, c.want_italic);
    }
}

TEST(sFontTest, SelectedFontIsOneAndAHalfTimesTheSizeHighAndGoesBackAfterwards)
{
    // The height is size * 3 / 2 in whole numbers: 8 gives 12, 10 gives 15, and 9 gives 13, the
    // half of 13.5 being cut off.
    const struct
    {
        int size;
        int height;
        bool bold;
    } cases[] = {{8, 12, false}, {9, 13, true}, {10, 15, false}};
    QImage image = make_image(10, 10);
    QPainter painter(&image);
    QFont before("Serif");
    // 31 is none of the heights in the table, so the earlier font cannot be mistaken for a
    // selected one.
    before.setPixelSize(31);
    painter.setFont(before);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        FontSpec font_spec{c.size, false, c.bold};
        {
            // The font is put back when sFont goes out of scope, which is why the last check of
            // the loop stands after the inner block. select() returns the font it replaced.
            sFont font(&font_spec, &painter);
            EXPECT_EQ(font.select().pixelSize(), 31);
            EXPECT_EQ(painter.font().pixelSize(), c.height);
            EXPECT_EQ(painter.font().bold(), c.bold);
        }
        EXPECT_EQ(painter.font(), before);
    }
}

TEST(sBrushTest, StateRuleGivesHatchGreyOrTheColour)
{
    const sColour blue(0, 0, 255);
    // Dimming is looked at first: a value other than 0 gives the hatch whatever the authorisation,
    // as in 3/2. Without dimming, authorisation 0 or 2 gives grey, and 1 or 7 the colour passed
    // in.
    const struct
    {
        int dimmed;
        int authorization;
        Qt::BrushStyle style;
        QColor colour;
    } cases[] = {
        {1, 1, Qt::DiagCrossPattern, QColor(200, 200, 200)},
        {1, 0, Qt::DiagCrossPattern, QColor(200, 200, 200)},
        {3, 2, Qt::DiagCrossPattern, QColor(200, 200, 200)},
        {0, 0, Qt::SolidPattern, QColor(240, 240, 240)},
        {0, 2, Qt::SolidPattern, QColor(240, 240, 240)},
        {0, 1, Qt::SolidPattern, QColor(0, 0, 255)},
        {0, 7, Qt::SolidPattern, QColor(0, 0, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dimmed << "/" << c.authorization);
        sBrush brush;
        // Red, undimmed and authorised makes a solid red brush, so anything left over from the
        // first call would show in the checks.
        brush.create_for_state(sColour(255, 0, 0), 0, 1); // replaced by the next call
        brush.create_for_state(blue, c.dimmed, c.authorization);
        EXPECT_EQ(brush.get().style(), c.style);
        EXPECT_EQ(brush.get().color(), c.colour);
    }
}

TEST(sPenTest, DimmedPenIsDottedAndOnePixelInTheGivenColour)
{
    const sColour green(0, 128, 0);
    sPen dimmed;
    // The 3 is the width asked for and the last argument the dimmed state. Dimming overrides the
    // width with 0, which Qt draws one pixel wide under every scale; the plain pen below keeps its
    // 3.
    dimmed.create_for_state(green, 3, 1);
    EXPECT_EQ(dimmed.get().style(), Qt::DotLine);
    EXPECT_EQ(dimmed.get().width(), 0);
    EXPECT_EQ(dimmed.get().color(), QColor(0, 128, 0));
    sPen plain;
    plain.create_for_state(green, 3, 0);
    EXPECT_EQ(plain.get().style(), Qt::SolidLine);
    EXPECT_EQ(plain.get().width(), 3);
    EXPECT_EQ(plain.get().color(), QColor(0, 128, 0));
}

TEST(sBrushTest, BrushAndPenPutThePainterToolsBack)
{
    QImage image = make_image(10, 10);
    QPainter painter(&image);
    const QPen pen_before(QColor(1, 2, 3), 5);
    const QBrush brush_before(QColor(4, 5, 6));
    painter.setPen(pen_before);
    painter.setBrush(brush_before);
    {
        // Building the tools with a painter does not yet change it: the first select() still
        // returns the pen and brush set above.
        sPen pen(sColour(9, 9, 9), 1, &painter);
        sBrush brush(sColour(8, 8, 8), &painter);
        EXPECT_EQ(pen.select(), pen_before);
        EXPECT_EQ(brush.select(), brush_before);
        // A second selection must not take the tool itself as the one to put back.
        pen.select();
        // If this call stored the painter's present brush, the destructor would put back (8, 8, 8)
        // in place of the brush from before the block.
        brush.select();
        EXPECT_EQ(painter.pen().color(), QColor(9, 9, 9));
        EXPECT_EQ(painter.brush().color(), QColor(8, 8, 8));
    }
    // Checked after the block, because the destructors do the restoring.
    EXPECT_EQ(painter.pen(), pen_before);
    EXPECT_EQ(painter.brush(), brush_before);
}

TEST(PointMathTest, DifferenceAndLength)
{
    // First point minus second: 10 - 7 = 3 and 4 - 8 = -4. The signs matter here, while the length
    // below loses them.
    EXPECT_EQ(point_difference(QPoint(10, 4), QPoint(7, 8)), QPoint(3, -4));
    EXPECT_DOUBLE_EQ(vector_length(QPoint(3, -4)), 5.0);
    // Products past 32 bits stay exact.
    EXPECT_DOUBLE_EQ(vector_length(QPoint(60000, 80000)), 100000.0);
}
