// The canvas: shapes with their insets and state looks, regions, text placement and measuring,
// and the clip box on each kind of device.
#include <diagrams/DiagramFont.h>
#include <diagrams/sCanvas.h>

#include "PaintFixture.h"

#include <kesto/sColour.h>
#include <shell/CFont.h>

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

using namespace paint_fixture;

namespace {

const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
// The hatch lines are grey 200, while an unauthorised shape is filled with grey 240, so counting
// exact colours tells the two looks apart.
const QColor Hatch(200, 200, 200);

} // namespace

// A null colour pointer is a valid argument: the outline falls back to black and the inside to
// white, so a shape given no colours still covers what lies under it.
TEST(sCanvasTest, NullColoursGiveBlackOutlineAndWhiteInside)
{
    QImage image = make_image(40, 40);
    {
        // The inner block ends the canvas first and the painter second, since locals go in reverse
        // order. The canvas needs a live painter to the end, and the image is read only once
        // painting has finished.
        QPainter painter(&image);
        sCanvas canvas(&painter);
        // The arguments are left, top, width and height: 5 + 20 - 1 gives 24 as the last column
        // and 5 + 10 - 1 gives 14 as the last row.
        canvas.draw_rectangle(5, 5, 20, 10, 1, nullptr, nullptr);
    }
    // The outline runs on x 5 and 24, y 5 and 14: right and bottom are exclusive.
    for (const QPoint p : {QPoint(5, 5), QPoint(24, 5), QPoint(5, 14), QPoint(24, 14),
                           QPoint(15, 5), QPoint(15, 14)}) {
        SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
        EXPECT_EQ(at(image, p.x(), p.y()), Black);
    }
    EXPECT_EQ(at(image, 15, 10), White);
    // Column 25 and row 15 are the first ones past the shape, so an outline one pixel too far
    // right or down shows here.
    EXPECT_EQ(at(image, 25, 10), paper());
    EXPECT_EQ(at(image, 15, 15), paper());
}

// Dimming outranks authorisation: a dimmed shape is hatched whether authorisation is 1 or 0.
// Undimmed, only authorisation 1 shows the given inside colour; 0 and 2 both give light grey.
TEST(sCanvasTest, StateLooksOfAShape)
{
    const sColour blue(0, 0, 255);
    const sColour red(255, 0, 0);
    const struct
    {
        int dimmed;
        int authorization;
        QColor inside; // invalid: the grey hatch with paper between its lines
    } cases[] = {{1, 1, QColor()},
                 {1, 0, QColor()},
                 {0, 0, QColor(240, 240, 240)},
                 {0, 2, QColor(240, 240, 240)},
                 {0, 1, QColor(0, 0, 255)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dimmed << "/" << c.authorization);
        QImage image = make_image(60, 60);
        {
            QPainter painter(&image);
            sCanvas canvas(&painter);
            canvas.set_dimmed(c.dimmed);
            canvas.set_authorization(c.authorization);
            canvas.draw_rectangle(10, 10, 40, 40, 2, &red, &blue);
        }
        // The shape covers 10 to 49 both ways. Leaving out 4 pixels on each side (10 + 4 = 14, 40
        // - 8 = 32) keeps the two pixel outline out of the inside counts.
        const QRect inside(14, 14, 32, 32);
        const QRect top_edge(10, 10, 40, 1);
        if (c.inside.isValid()) {
            EXPECT_EQ(count_colour(image, inside, c.inside), inside.width() * inside.height());
            // Missing authorisation changes the inside only: the outline stays solid and in its
            // own red, so the whole top row of 40 pixels is counted in the grey cases too.
            EXPECT_EQ(count_colour(image, top_edge, QColor(255, 0, 0)), 40);
        } else {
            EXPECT_GT(count_colour(image, inside, Hatch), 50);
            EXPECT_GT(count_colour(image, inside, paper()), 50);
            // The two counts must add up to the full 32 * 32 = 1024 pixels, which leaves no room
            // for the blue the shape was given or for any blended colour.
            EXPECT_EQ(count_colour(image, inside, Hatch) + count_colour(image, inside, paper()),
                      inside.width() * inside.height());
            // Dotted and one pixel: the edge has gaps, and one row in it is the whole pen.
            const int drawn = count_colour(image, top_edge, QColor(255, 0, 0));
            EXPECT_GT(drawn, 10);
            EXPECT_LT(drawn, 40);
            // Row 11 is the second row of the shape, which a pen of the requested width 2 would
            // paint. Columns 10 and 49 are left out because the side edges cross the row there.
            EXPECT_EQ(count_colour(image, QRect(11, 11, 38, 1), QColor(255, 0, 0)), 0);
        }
    }
}

// One canvas draws shape after shape, each changing one thing its look is made of from the
// shape before (inside colour, outline colour, outline width, dimming, authorisation) and some
// changing it back: every shape and line still shows its own look, never the one before.
TEST(sCanvasTest, EachShapeOfOneCanvasShowsItsOwnLook)
{
    const sColour blue(0, 0, 255), green(0, 160, 0), red(255, 0, 0), black(0, 0, 0);
    const QColor light_grey(240, 240, 240);
    struct Step
    {
        const char* name;
        int dimmed;
        int authorization;
        const sColour* outline;
        int width;
        const sColour* inside;
        QColor want_inside; // invalid: the grey hatch with paper between its lines
        QColor want_outline;
        bool wide; // the outline reaches the row inside the top edge
    };
    // Neighbouring steps differ in one value, so a pen or brush wrongly kept from the step before
    // shows up under the name of the step that should have changed it. A new step should keep to
    // this.
    const Step steps[] = {
        {"first", 0, 1, &red, 1, &blue, QColor(0, 0, 255), QColor(255, 0, 0), false},
        {"inside colour", 0, 1, &red, 1, &green, QColor(0, 160, 0), QColor(255, 0, 0), false},
        {"outline colour", 0, 1, &black, 1, &green, QColor(0, 160, 0), Black, false},
        {"outline width", 0, 1, &black, 4, &green, QColor(0, 160, 0), Black, true},
        {"dimmed", 1, 1, &black, 4, &green, QColor(), Black, false},
        {"not dimmed again", 0, 1, &black, 4, &green, QColor(0, 160, 0), Black, true},
        {"not authorised", 0, 0, &black, 4, &green, light_grey, Black, true},
        {"authorised again", 0, 1, &black, 4, &green, QColor(0, 160, 0), Black, true},
        {"narrow again", 0, 1, &black, 1, &green, QColor(0, 160, 0), Black, false},
    };
    const int n = static_cast<int>(std::size(steps));
    // Each step has a slot 40 pixels wide holding a shape of 30, so nine steps need 10 + 40 * 9 =
    // 370 columns and the 10 pixel gaps keep neighbours apart.
    QImage image = make_image(10 + 40 * n, 80);
    {
        QPainter painter(&image);
        sCanvas canvas(&painter);
        for (int i = 0; i < n; ++i) {
            // Both states are set in every step, even when the value stays the same, so setting an
            // unchanged state must not disturb the look either.
            canvas.set_dimmed(steps[i].dimmed);
            canvas.set_authorization(steps[i].authorization);
            canvas.draw_rectangle(10 + 40 * i, 10, 30, 30, steps[i].width, steps[i].outline,
                                  steps[i].inside);
        }
        // Then lines of one colour and width, in the colour of none of the last outlines, each
        // dimmed or not as its step.
        for (int i = 0; i < n; ++i) {
            canvas.set_dimmed(steps[i].dimmed);
            // The line runs from left to left + 30 on row 60, well below the shapes, which end at
            // row 39. The first one follows a black outline, so a pen left over from the shapes
            // would show as black.
            canvas.draw_line(10 + 40 * i, 60, 40 + 40 * i, 60, 1, &red);
        }
    }
    for (int i = 0; i < n; ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(step.name);
        const int left = 10 + 40 * i;
        // The margin of 4 equals the widest outline among the steps, so the same 22 by 22 area is
        // free of outline for narrow and wide shapes alike.
        const QRect inside(left + 4, 14, 22, 22);
        const QRect top_edge(left, 10, 30, 1);
        const int outline_in_top_edge = count_colour(image, top_edge, step.want_outline);
        if (step.want_inside.isValid()) {
            EXPECT_EQ(count_colour(image, inside, step.want_inside),
                      inside.width() * inside.height());
            // The top row is solid outline at any width: 30 pixels from left to left + 29. Only a
            // dimmed step has gaps in it.
            EXPECT_EQ(outline_in_top_edge, 30);
        } else {
            EXPECT_GT(count_colour(image, inside, Hatch), 20);
            EXPECT_EQ(count_colour(image, inside, Hatch) + count_colour(image, inside, paper()),
                      inside.width() * inside.height());
            EXPECT_GT(outline_in_top_edge, 5); // dotted: with gaps
            EXPECT_LT(outline_in_top_edge, 30);
        }
        // Two truth values are compared: the pixel under the middle of the top edge has the
        // outline colour exactly when the step expects a wide outline. The dimmed step asks for
        // width 4 yet expects none, because dimming thins the pen to one pixel.
        EXPECT_EQ(at(image, left + 15, 11) == step.want_outline, step.wide);
        // The line is red and one pixel wide, dotted where its step is dimmed, solid elsewhere.
        const int red_on_line = count_colour(image, QRect(left, 60, 31, 1), QColor(255, 0, 0));
        if (step.dimmed) {
            EXPECT_GT(red_on_line, 5);
            EXPECT_LT(red_on_line, 31);
        } else {
            // A line includes both its end points, so left to left + 30 makes 31 pixels, one more
            // than the width of the shape above it.
            EXPECT_EQ(red_on_line, 31);
        }
        EXPECT_EQ(count_colour(image, QRect(left, 61, 31, 1), QColor(255, 0, 0)), 0);
    }
}

// Ellipses and round rectangles are drawn 2 pixels inside the box they are given on each side, so
// 20 becomes 16 and 30 becomes 26. A square takes a corner and one size and fills that box without
// an inset.
TEST(sCanvasTest, ShapesKeepToTheirInsetBoxes)
{
    const sColour green(0, 160, 0);
    const struct
    {
        const char* name;
        std::function<void(sCanvas&)> draw;
        QRect box; // nothing is painted outside it
    } cases[] = {
        {"ellipse", [&](sCanvas& c) { c.draw_ellipse(0, 0, 20, 20, 1, nullptr, &green); },
         QRect(2, 2, 16, 16)},
        {"round rect",
         [&](sCanvas& c) { c.draw_round_rect(0, 0, 30, 20, 6, 4, 1, nullptr, &green); },
         QRect(2, 2, 26, 16)},
        {"square", [&](sCanvas& c) { c.draw_square(3, 4, 10, 1, nullptr, &green); },
         QRect(3, 4, 10, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = make_image(40, 40);
        {
            QPainter painter(&image);
            sCanvas canvas(&painter);
            c.draw(canvas);
        }
        // Equality is stricter than staying inside: the paint has to reach all four sides of the
        // box, so an inset that is too large fails as well as one that is too small.
        EXPECT_EQ(ink_box(image), c.box);
        const QPoint centre = c.box.center();
        // For the ellipse the centre is (2 + 17) / 2 = 9 in whole numbers, well within the fill,
        // so a shape with only its outline painted fails.
        EXPECT_EQ(at(image, centre.x(), centre.y()), QColor(0, 160, 0));
    }
}

TEST(sCanvasTest, RoundRectCornersAreRounded)
{
    QImage image = make_image(40, 40);
    {
        QPainter painter(&image);
        sCanvas canvas(&painter);
        canvas.draw_round_rect(0, 0, 30, 20, 10, 10, 1, nullptr, nullptr);
    }
    // With the inset of 2, pixel (2, 2) is the corner of the drawn box. It stays paper only if the
    // corner is cut round, while the middle of the same top row carries the outline.
    EXPECT_EQ(at(image, 2, 2), paper());
    EXPECT_EQ(at(image, 15, 2), Black);
}

TEST(sCanvasTest, TriangleIsFilledAndLinePaintsBothEnds)
{
    QImage image = make_image(40, 40);
    const sColour red(255, 0, 0);
    {
        QPainter painter(&image);
        sCanvas canvas(&painter);
        // The triangle takes three corner points as x, y pairs. On row 15 it reaches from x 5 to
        // its tip at x 25, so (10, 15) lies inside and away from the outline.
        canvas.draw_triangle(5, 5, 5, 25, 25, 15, 1, nullptr, &red);
        canvas.draw_line(30, 2, 30, 12, 1, nullptr);
    }
    EXPECT_EQ(at(image, 10, 15), QColor(255, 0, 0));
    EXPECT_EQ(at(image, 5, 5), Black);
    EXPECT_EQ(at(image, 30, 2), Black);
    // Unlike the right and bottom of a rectangle, the end point of a line is painted: row 12 is
    // black and row 13 is the first one left as paper.
    EXPECT_EQ(at(image, 30, 12), Black);
    EXPECT_EQ(at(image, 30, 13), paper());
}

// A line paints what drawing it from each end paints: a dotted (dimmed) line's pattern starts at
// either end, and a scaled line's pixels round differently from its two ends.
TEST(sCanvasTest, LinePaintsWhatItsTwoDirectionsPaint)
{
    struct Case
    {
        const char* name;
        int dimmed;
        int width;
        double scale;
        QPoint shift;
    };
    // Shift and scale are varied apart, so a failure names its cause. The shift of 7, -4 carries
    // some end points off the 64 pixel image, for example x 57 to 64, and both drawings are cut at
    // the same edge.
    const Case cases[] = {
        {"solid", 0, 1, 1.0, {0, 0}},
        {"solid, wide", 0, 3, 1.0, {0, 0}},
        {"solid, moved", 0, 1, 1.0, {7, -4}},
        {"solid, halved", 0, 1, 0.5, {0, 0}},
        {"solid, a third", 0, 1, 0.3, {0, 0}},
        {"dotted", 1, 1, 1.0, {0, 0}},
        {"dotted, halved", 1, 1, 0.5, {0, 0}},
    };
    // The lines cover steep and flat slopes, a horizontal, a vertical and some running right to
    // left or upwards, because rounding and dot patterns depend on direction.
    const QLine lines[] = {{3, 4, 57, 19}, {60, 5, 9, 58}, {5, 30, 58, 30}, {31, 2, 31, 57},
                           {10, 50, 13, 7}, {2, 2, 59, 41}};
    for (const Case& c : cases)
        for (const QLine& line : lines) {
            SCOPED_TRACE(testing::Message() << c.name << " " << line.x1() << "," << line.y1()
                                            << " to " << line.x2() << "," << line.y2());
            QImage ours = make_image(64, 64);
            QImage both_ways = make_image(64, 64);
            {
                QPainter painter(&ours);
                // Translating before scaling keeps the shift in image pixels: a point p lands on p
                // * scale + shift. The reference painter below has to use the same order to stay
                // comparable.
                painter.translate(c.shift);
                painter.scale(c.scale, c.scale);
                sCanvas canvas(&painter);
                canvas.set_dimmed(c.dimmed);
                canvas.draw_line(line.x1(), line.y1(), line.x2(), line.y2(), c.width, nullptr);
            }
            {
                QPainter painter(&both_ways);
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.translate(c.shift);
                painter.scale(c.scale, c.scale);
                QPen pen(Black);
                // Width 0 is Qt's cosmetic pen, one device pixel wide under any scale. It stands
                // for the dimmed look, which ignores the requested width; a solid pen keeps its
                // width and is scaled with the drawing.
                pen.setWidth(c.dimmed ? 0 : c.width);
                pen.setStyle(c.dimmed ? Qt::DotLine : Qt::SolidLine);
                painter.setPen(pen);
                painter.drawLine(line);
                // The second pass starts the dots at the other end, so it can fill gaps the first
                // pass left. The expected picture is the union of both passes.
                painter.drawLine(line.p2(), line.p1());
            }
            EXPECT_EQ(ours, both_ways);
        }
}

// With a last argument of 0 the region is painted in the plain given colour even while the canvas
// is dimmed; with 1 the look of the current state replaces that colour.
TEST(sCanvasTest, FrameRegionPaintsInsideTheEdgeOnlyAndFillRegionAll)
{
    const sColour red(255, 0, 0);
    // An L shape: the frame follows the inner corner as well.
    const QRegion region = QRegion(10, 10, 20, 10) + QRegion(10, 20, 10, 10);
    QImage image = make_image(40, 40);
    {
        QPainter painter(&image);
        sCanvas canvas(&painter);
        canvas.set_dimmed(1);
        canvas.frame_region(region, red, 0);
    }
    const QColor r(255, 0, 0);
    EXPECT_EQ(at(image, 10, 10), r);
    EXPECT_EQ(at(image, 11, 11), r);
    // The frame is two pixels wide and lies within the region: 10 and 11 are painted, 12 is
    // already paper.
    EXPECT_EQ(at(image, 12, 12), paper());
    EXPECT_EQ(at(image, 29, 15), r);
    EXPECT_EQ(at(image, 30, 15), paper());
    EXPECT_EQ(at(image, 18, 25), r); // the inner edge of the lower arm
    EXPECT_EQ(at(image, 17, 25), paper());
    EXPECT_EQ(at(image, 20, 25), paper());
    EXPECT_EQ(at(image, 15, 29), r);
    EXPECT_EQ(at(image, 15, 30), paper());
    // The L covers 20 * 10 + 10 * 10 = 300 pixels. Inside the frame stay 16 * 6 in the upper arm
    // and 6 * 10 in the lower one, 156 together, which leaves 144 red. The 2 by 2 block at the
    // inner corner, x and y 18 to 19, counts as frame.
    EXPECT_EQ(count_colour(image, image.rect(), r), 300 - (16 * 6 + 6 * 10));

    QImage filled = make_image(40, 40);
    {
        QPainter painter(&filled);
        sCanvas canvas(&painter);
        canvas.set_dimmed(1);
        canvas.fill_region(region, red, 1); // the state brush
    }
    EXPECT_EQ(count_colour(filled, image.rect(), r), 0);
    EXPECT_GT(count_colour(filled, image.rect(), Hatch), 0);
    // Uniting the ink with the region's bounding box leaves that box unchanged only if no ink lies
    // outside it. Plain equality would ask too much, as hatch lines need not touch every side.
    EXPECT_EQ(ink_box(filled).united(QRect(10, 10, 20, 20)), QRect(10, 10, 20, 20));
}

TEST(sCanvasTest, TextBoxShowsTheTextAsItStandsWrappedAndCentred)
{
    const FontSpec font{10, false, false};
    // The ampersands must appear as typed, not be taken as shortcut marks that underline the next
    // letter or vanish. The last text is long enough to need wrapping.
    const char* texts[] = {"A & B", "&&", "one two three four five six"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        QImage image = make_image(120, 80);
        {
            QPainter painter(&image);
            sCanvas canvas(&painter);
            // Here the last two numbers are the right and bottom edges, not a size as for
            // rectangles: 10 to 70 gives the 60 by 60 box used for the reference.
            canvas.draw_text_box(text, 10, 10, 70, 70, &font);
        }
        // The same string, font and box drawn by Qt itself, stood in the middle of the box.
        QImage want = make_image(120, 80);
        {
            QPainter painter(&want);
            CFont f;
            // A size of 10 in the font spec corresponds to 15 here, so the two numbers have to be
            // changed together.
            CreateAppFont(f, 15, false, false, "Arial");
            painter.setFont(f.GetFont());
            const int flags = Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop;
            // The height is measured with the same flags and wrap width as the drawing. Half of
            // the room left goes above the text: a height of 40 would put its top at 10 + (60 -
            // 40) / 2 = 20.
            const int h = painter.boundingRect(QRect(10, 10, 60, 60), flags, text).height();
            painter.drawText(QRect(10, 10 + (60 - h) / 2, 60, h), flags, text);
        }
        EXPECT_EQ(image, want);
        // Two blank images would also be equal, so this makes sure that text was really drawn.
        EXPECT_FALSE(ink_box(image).isNull());
    }
}

TEST(sCanvasTest, TextIsNotClippedToItsBox)
{
    const FontSpec font{10, false, false};
    QImage image = make_image(120, 60);
    {
        QPainter painter(&image);
        sCanvas canvas(&painter);
        // The box is only 10 pixels wide, from 50 to 60, and the word offers no place to wrap.
        // Being centred, it has to run out on both sides, and clipping would cut it at the edges.
        canvas.draw_text_box("Unbreakable", 50, 20, 60, 30, &font);
    }
    const QRect ink = ink_box(image);
    EXPECT_LT(ink.left(), 50);
    EXPECT_GT(ink.right(), 60);
}

TEST(sCanvasTest, LabelAndTextOutStandOnTheirTopLeftCorner)
{
    const FontSpec font{12, true, false};
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        QImage image = make_image(200, 60);
        int cx = 0, cy = 0;
        {
            QPainter painter(&image);
            sCanvas canvas(&painter);
            if (which == 0)
                canvas.draw_label("Hg label", 20, 30, &font);
            else
                canvas.text_out("Hg label", 20, 30, &font);
            // Measuring fills cx and cy with the size of the text in the same font. They bound the
            // ink below, so placing and measuring have to agree.
            canvas.measure_text(cx, cy, "Hg label", &font);
        }
        const QRect ink = ink_box(image);
        ASSERT_FALSE(ink.isNull());
        EXPECT_GE(ink.top(), 30);
        // Glyphs start a little below the given top because of the room above them in the line.
        // Six pixels allow for that but not for text placed by its baseline or its middle.
        EXPECT_LT(ink.top(), 30 + 6);
        EXPECT_LE(ink.bottom(), 30 + cy);
        EXPECT_GE(ink.left(), 20);
        EXPECT_LE(ink.right(), 20 + cx);
    }
}

TEST(sCanvasTest, MeasuringWrapsWithinTheWidthAndALongWordWidens)
{
    // Nothing is drawn here, so the image can be smaller than the text: measuring needs only a
    // painter for its font and device.
    QImage image = make_image(10, 10);
    QPainter painter(&image);
    sCanvas canvas(&painter);
    const FontSpec font{10, false, false};
    int one_w = 0, one_h = 0;
    canvas.measure_text(one_w, one_h, "word", &font);
    // The later heights are compared with this one, so a zero would let the wrapping check pass
    // without proving anything.
    ASSERT_GT(one_h, 0);

    int w = 60, h = 0;
    // The width goes in as the limit to wrap at and comes back as the width needed. It stays 60
    // even if the lines are shorter, and three lines or more mean that the five words did wrap.
    canvas.measure_wrapped_text(w, h, "word word word word word", &font);
    EXPECT_EQ(w, 60);
    EXPECT_GE(h, 3 * one_h);

    int long_w = 20, long_h = 0;
    canvas.measure_wrapped_text(long_w, long_h, "Extraordinarily", &font);
    int single_w = 0, single_h = 0;
    canvas.measure_text(single_w, single_h, "Extraordinarily", &font);
    // Wrapped measuring may add the bearing of the word's last glyph.
    EXPECT_GE(long_w, single_w);
    EXPECT_LT(long_w, single_w + 5);
    // A word wider than the limit is not broken: the width grows from 20 to fit it and the height
    // stays at one line.
    EXPECT_EQ(long_h, one_h);
    // Measuring leaves the painter's font as it was.
    EXPECT_NE(painter.font().pixelSize(), 15);
}

// Text drawn in a font of its own leaves the painter its font: measuring in the painter's current
// font afterwards measures in the painter's own, and the canvas's end gives it back.
TEST(sCanvasTest, DrawnTextLeavesThePainterItsFont)
{
    QImage image = make_image(200, 60);
    QPainter painter(&image);
    QFont own("Arial");
    own.setPixelSize(30);
    painter.setFont(own);
    const QFont before = painter.font();
    const FontSpec small{6, false, false};
    int own_w = 0, own_h = 0;
    {
        sCanvas canvas(&painter);
        // A null font means the painter's current font, here 30 pixels high. This size, taken
        // before any text is drawn, is what later measurements must repeat.
        canvas.measure_text(own_w, own_h, "Wide words", nullptr);
    }
    const struct
    {
        const char* name;
        bool label;
    } cases[] = {{"text out", false}, {"label", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            sCanvas canvas(&painter);
            if (c.label)
                canvas.draw_label("Small", 5, 5, &small);
            else
                canvas.text_out("Small", 5, 5, &small);
            int w = 0, h = 0;
            canvas.measure_text(w, h, "Wide words", nullptr);
            EXPECT_EQ(w, own_w);
            EXPECT_EQ(h, own_h);
            // Another text in the small font comes last, so the canvas ends right after using a
            // font other than the painter's and still has to give the painter's own back.
            canvas.text_out("Small", 5, 30, &small);
        }
        EXPECT_EQ(painter.font(), before);
    }
}

// Text is black whatever pen the drawing before it left in the painter: a wide or dotted black
// outline, a coloured line or outline. The text stands where Qt draws it in black in the same
// font, pixel for pixel.
TEST(sCanvasTest, TextIsBlackWhateverTheDrawingBeforeIt)
{
    const sColour red(255, 0, 0), blue(0, 0, 255), yellow(255, 255, 0);
    const struct
    {
        const char* name;
        std::function<void(sCanvas&)> draw; // right of x 120, away from the text
    } before[] = {
        {"nothing", [](sCanvas&) {}},
        {"thin black outline",
         [&](sCanvas& c) { c.draw_rectangle(130, 10, 40, 40, 1, nullptr, &yellow); }},
        {"wide black outline",
         [&](sCanvas& c) { c.draw_rectangle(130, 10, 40, 40, 5, nullptr, &yellow); }},
        {"dimmed outline",
         [&](sCanvas& c) {
             c.set_dimmed(1);
             c.draw_ellipse(130, 10, 40, 40, 1, nullptr, &yellow);
             // Dimming is switched off again so that only the dotted pen remains from this
             // drawing, not the state, when the text follows.
             c.set_dimmed(0);
         }},
        {"red line", [&](sCanvas& c) { c.draw_line(130, 30, 170, 30, 3, &red); }},
        {"blue outline",
         [&](sCanvas& c) { c.draw_round_rect(130, 10, 40, 40, 8, 8, 2, &blue, &red); }},
    };
    const FontSpec font{10, false, false};
    const QRect text_area(0, 0, 120, 60);
    for (const bool boxed : {false, true})
        for (const auto& b : before) {
            SCOPED_TRACE(testing::Message() << b.name << (boxed ? ", text box" : ", text out"));
            QImage image = make_image(180, 60);
            {
                QPainter painter(&image);
                sCanvas canvas(&painter);
                b.draw(canvas);
                if (boxed)
                    canvas.draw_text_box("Red or black", 10, 10, 110, 50, &font);
                else
                    canvas.text_out("Red or black", 10, 20, &font);
                // Repeating the drawing puts a pen change after the first text too, so the second
                // text cannot rely on black having been set once.
                b.draw(canvas); // and once more between two texts
                if (boxed)
                    canvas.draw_text_box("Red or black", 10, 10, 110, 50, &font);
                else
                    canvas.text_out("Red or black", 10, 20, &font);
            }
            QImage want = make_image(180, 60);
            {
                QPainter painter(&want);
                painter.setPen(QPen(Black, 0));
                CFont f;
                CreateAppFont(f, 15, false, false, "Arial");
                painter.setFont(f.GetFont());
                if (boxed) {
                    const int flags = Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop;
                    const int h =
                        painter.boundingRect(QRect(10, 10, 100, 40), flags, "Red or black")
                            .height();
                    // The text is drawn twice because the canvas drew it twice: smoothed glyph
                    // edges get darker with a second pass, and a single one would not match pixel
                    // for pixel.
                    for (int i = 0; i < 2; ++i)
                        painter.drawText(QRect(10, 10 + (40 - h) / 2, 100, h), flags,
                                         "Red or black");
                } else {
                    for (int i = 0; i < 2; ++i)
                        painter.drawText(QRect(10, 20, 0, 0),
                                         Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                                         "Red or black");
                }
            }
            // Only the left 120 columns are compared, as the reference has none of the shapes,
            // which start at x 130.
            EXPECT_EQ(image.copy(text_area), want.copy(text_area));
            EXPECT_GT(count_colour(image, text_area, Black), 0);
        }
}

// Whatever the canvas drew with, its end gives the painter back its own pen, brush and font, and
// what the painter draws next shows them.
TEST(sCanvasTest, TheCanvasEndGivesThePainterItsOwnTools)
{
    const sColour blue(0, 0, 255), yellow(255, 255, 0);
    const FontSpec font{20, true, false};
    const struct
    {
        const char* name;
        std::function<void(sCanvas&)> draw;
    } drawings[] = {
        {"shape", [&](sCanvas& c) { c.draw_rectangle(5, 5, 30, 30, 3, &blue, &yellow); }},
        {"dimmed shape",
         [&](sCanvas& c) {
             c.set_dimmed(1);
             c.draw_ellipse(5, 5, 30, 30, 1, &blue, &yellow);
         }},
        {"line", [&](sCanvas& c) { c.draw_line(5, 5, 35, 35, 2, &blue); }},
        {"text", [&](sCanvas& c) { c.text_out("Own", 5, 5, &font); }},
        {"shape then text",
         [&](sCanvas& c) {
             c.draw_rectangle(5, 5, 30, 30, 1, nullptr, &yellow);
             c.draw_text_box("Own", 5, 5, 35, 35, &font);
         }},
        {"text then shape",
         [&](sCanvas& c) {
             c.text_out("Own", 5, 5, &font);
             c.draw_round_rect(5, 5, 30, 30, 6, 6, 1, &blue, &yellow);
         }},
    };
    const QColor own_outline(200, 0, 0), own_inside(0, 160, 0);
    for (const auto& d : drawings) {
        SCOPED_TRACE(d.name);
        QImage image = make_image(100, 50);
        QPainter painter(&image);
        const QPen own_pen(own_outline, 1);
        const QBrush own_brush(own_inside);
        QFont own_font("Arial");
        own_font.setPixelSize(9);
        // These tools differ from everything the drawings use, so a leftover pen, brush or font of
        // the canvas cannot pass for the painter's own.
        painter.setPen(own_pen);
        painter.setBrush(own_brush);
        painter.setFont(own_font);
        {
            sCanvas canvas(&painter);
            d.draw(canvas);
        }
        EXPECT_EQ(painter.pen(), own_pen);
        EXPECT_EQ(painter.brush(), own_brush);
        EXPECT_EQ(painter.font(), own_font);
        painter.drawRect(60, 10, 20, 20);
        // The painter lives to the end of the loop body, so it is ended by hand before the pixels
        // are counted.
        painter.end();
        // Qt's own rectangle with a one pixel pen covers one column and row more than its size: 60
        // to 80 is 21 pixels, with 19 by 19 left inside. The canvas's rectangles do not do this.
        EXPECT_EQ(count_colour(image, QRect(60, 10, 21, 1), own_outline), 21);
        EXPECT_EQ(count_colour(image, QRect(61, 11, 19, 19), own_inside), 19 * 19);
    }
}

TEST(sCanvasTest, ClipBoxComesFromThePainterOrIsEmptyForACopy)
{
    QImage image = make_image(100, 80);
    QPainter painter(&image);
    {
        sCanvas canvas(&painter);
        EXPECT_EQ(canvas.get_clip_box(), QRect(0, 0, 100, 80));
    }
    painter.setClipRect(QRect(10, 20, 30, 40));
    {
        sCanvas canvas(&painter);
        EXPECT_EQ(canvas.get_clip_box(), QRect(10, 20, 30, 40));
        // A new canvas starts undimmed and authorised, so a caller that sets no state gets shapes
        // in their given colours.
        EXPECT_EQ(canvas.get_dimmed(), 0);
        EXPECT_EQ(canvas.get_authorization(), 1);
    }
    painter.setClipping(false);
    painter.scale(2, 2);
    {
        sCanvas canvas(&painter);
        // The box is given in the painter's logical units: with the clip off and a scale of 2, the
        // 100 by 80 image becomes 50 by 40.
        EXPECT_EQ(canvas.get_clip_box(), QRect(0, 0, 50, 40));
    }
    // The tag selects a canvas without a clip limit. Its empty box at the origin must be read as
    // no limit known, not as nothing to paint, even though the painter has a device with a size.
    sCanvas copy(&painter, sCanvas::WholeArea{});
    EXPECT_TRUE(copy.get_clip_box().isEmpty());
    EXPECT_EQ(copy.get_clip_box().topLeft(), QPoint(0, 0));
}

TEST(sCanvasTest, ClipToClientTakesOnlyAWidgetsClientArea)
{
    const QRegion given(5, 5, 7, 7);
    QImage image = make_image(50, 50);
    {
        QPainter painter(&image);
        sCanvas canvas(&painter);
        QRegion region = given;
        canvas.clip_to_client(region);
        EXPECT_EQ(region, given);
    }
    // The directory is declared before the writer and so outlives it; the file is removed together
    // with the directory at the end of the test.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPdfWriter printer(dir.filePath("page.pdf"));
    {
        QPainter painter(&printer);
        sCanvas canvas(&painter);
        QRegion region = given;
        canvas.clip_to_client(region);
        // A PDF page behaves like the image: neither has a client area, so the region comes back
        // as it was given.
        EXPECT_EQ(region, given);
    }
    // A widget paints only in its paint event.
    class Probe : public QWidget
    {
    public:
        // The region goes in before painting and is read after it, so the result of the paint
        // event can be checked outside the widget.
        QRegion region;
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.scale(2, 2);
            sCanvas canvas(&painter);
            canvas.clip_to_client(region);
        }
    } widget;
    widget.region = given;
    widget.resize(120, 90);
    // Grabbing renders the widget into a pixmap and runs its paint event before returning, without
    // showing a window.
    widget.grab();
    // The given region is replaced, not intersected: 5, 5, 7, 7 becomes the whole client area, in
    // logical units 120 / 2 = 60 by 90 / 2 = 45.
    EXPECT_EQ(widget.region, QRegion(0, 0, 60, 45));
}
