// A small diagram taken the whole way: dimming and authorisation over the model, the painter
// tree built beside it and painted into an image, which is saved as a PNG file and read back as
// the same picture.
#include <diagrams/ProcessPainterFactory.h>
#include <diagrams/ProcessView.h>
#include <diagrams/sCanvas.h>
#include <diagrams/sPainter.h>
#include <diagrams/sPainterBuilder.h>

#include "PaintFixture.h"

#include <model/process/lxObject.h>
#include <model/process/sAuthorizationFunction.h>
#include <model/process/sDimmedFunction.h>

#include <kesto/sElement.h>

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace paint_fixture;

namespace {

// The result of set_value is dropped on purpose, so a value that did not take shows up later, in
// the checks on the pixels.
void set(sElement* e, const char* key, const char* value)
{
    static_cast<void>(e->set_value(sKey(key), sValue(value)));
}

// Type and attributes go in before the insertion, so the parent receives a finished element.
// Nothing here deletes e; it is handed over to the parent, and the returned pointer is for adding
// more attributes or members below it.
sElement* add(sElement* parent, sElement* e, const char* type,
              std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    e->set_type(sType(type));
    for (const auto& [key, value] : attributes)
        set(e, key, value);
    set(e, "is_visible", "1");
    // Insertion answers 0 on success. EXPECT and not ASSERT, because this function returns a value
    // and a fatal assertion needs a void one.
    EXPECT_EQ(parent->insert(e), 0);
    return e;
}

// The view's artist: every visible painter is drawn, parents before children.
void paint_tree(sElement* painters, sCanvas& canvas)
{
    for (int i = 0; i < painters->get_n_members(); ++i) {
        sElement* e = painters->get_member(i);
        auto* painter = dynamic_cast<sPainter*>(e);
        // Visibility is read from the model, not from the painter. An element that is no painter,
        // or has no model, is passed over without drawing.
        if (painter && painter->get_model() &&
            long(painter->get_model()->get_value(sKey("is_visible"))) != 0)
            painter->draw(canvas);
        // The descent stands outside the condition, so members of an undrawn element are still
        // visited and judged by their own models.
        paint_tree(e, canvas);
    }
}

} // namespace

TEST(DiagramPaintTest, PaintedFixtureShowsColoursHatchMarksAndLabels)
{
    ProcessView view;
    // Kept so that the last line can put it back: view is a local, and the current view must not
    // point at it once the test has ended.
    ProcessView* previous = ProcessView::GetCurrentView();
    ProcessView::SetCurrentView(&view);

    sElement model{sType("lx_model")};
    sElement* diagram =
        add(&model, new sElement, "business_process_diagram",
            {{"painter", "diagram_painter"}, {"size.width", "400"}, {"size.height", "200"}});
    // Puts a symbol at y 80, so the boxes stand in a row: S0 at x 20 to 60, A1 at 100 to 180, A2
    // at 220 to 300, C1 at 320 to 380. The to_string temporaries live until the whole return
    // expression is done, so their c_str pointers stay valid while add reads them.
    const auto symbol = [&](const char* type, const char* painter, const char* id, int x, int w,
                            int h, const char* colour) {
        // The std::string makes this a comparison of text; two const char pointers would be
        // compared by address.
        sElement* e = type == std::string("activity") ? new lxActivity : new sElement;
        return add(diagram, e, type,
                   {{"painter", painter},
                    {"id", id},
                    {"position.x", std::to_string(x).c_str()},
                    {"position.y", "80"},
                    {"size.width", std::to_string(w).c_str()},
                    {"size.height", std::to_string(h).c_str()},
                    {"lindral_color", colour},
                    {"border.color", "rgb(0,0,0)"},
                    {"border.width", "1"}});
    };
    sElement* begin = symbol("begin_state", "state_painter", "S0", 20, 40, 40, "rgb(0,160,0)");
    set(begin, "begin.state", "1");
    set(begin, "is_dimmed", "1");
    symbol("activity", "activity_painter", "A1", 100, 80, 40, "rgb(255,255,0)");
    // No transition leads to A2, which is what sets it apart from A1 in the checks below.
    sElement* unlinked =
        symbol("activity", "activity_painter", "A2", 220, 80, 40, "rgb(0,255,255)");
    set(unlinked, "object_type", "manual");
    set(unlinked, "description", "Pay");
    // The label carries no text of its own: link.name leads to the description, "Pay", set on the
    // activity above.
    add(unlinked, new sElement, "caption_label",
        {{"painter", "text_painter"},
         {"link.name", "description"},
         {"position.type", "BySide"},
         {"position.side", "middle"},
         {"font.size", "8"}});
    symbol("control", "control_painter", "C1", 320, 60, 30, "rgb(255,0,255)");
    // The line runs from the right edge of S0, 20 + 40 = 60, to the left edge of A1 at 100, at
    // half the symbols' height: 80 + 40 / 2 = 100.
    add(diagram, new sElement, "transition",
        {{"painter", "relation_painter"},
         {"id", "T1"},
         {"source.id", "S0"},
         {"destination.id", "A1"},
         {"midpoints", "60,100;100,100"},
         {"border.color", "rgb(0,0,255)"},
         {"border.width", "1"}});
    // Members count from 0 in order of insertion: S0 is 0 and A1 is 1. Another symbol added before
    // A1 would shift this index.
    sElement* a1 = diagram->get_member(1);
    set(a1, "object_type", "manual");

    // Both functions must have gone over the model before anything is painted, as the colours and
    // marks checked below come from their results.
    sDimmedFunction dimming;
    model.recurse(dimming);
    sAuthorizationFunction authorization;
    model.recurse(authorization);
    sElement painters;
    {
        // Factory and builder are needed just for this pass; the painters stay below the root
        // outside the block.
        ProcessPainterFactory factory;
        sPainterBuilder builder(&painters, &factory);
        model.recurse(builder);
    }
    QImage image = make_image(400, 200);
    {
        // The block ends the painting before the image is saved and compared. The canvas, declared
        // last, goes before the QPainter it draws with.
        QPainter dc(&image);
        sCanvas canvas(&dc);
        paint_tree(&painters, canvas);
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString saved = folder.filePath("diagram_fixture.png");
    ASSERT_TRUE(image.save(saved));
    // A PNG may be loaded in another pixel format, and QImage counts images of different formats
    // as unequal, so the format is matched first.
    EXPECT_EQ(QImage(saved).convertToFormat(image.format()), image);

    const QColor hatch(200, 200, 200);
    // The dimmed begin state and the activity reached only through it show the hatch.
    EXPECT_GT(count_colour(image, QRect(24, 84, 10, 10), hatch), 0);
    // The 8 by 8 square round the centre of A1, (140, 100). Pixels are counted because a cross
    // pattern leaves gaps, so no single pixel is sure to be hatched.
    EXPECT_GT(count_colour(image, QRect(136, 96, 8, 8), hatch), 0);
    // The inside of A1 without its one-pixel border, 78 by 38 of 80 by 40: the activity's own
    // yellow must not show anywhere in it.
    EXPECT_EQ(count_colour(image, QRect(101, 81, 78, 38), QColor(255, 255, 0)), 0);
    // The unlinked activity is unauthorised: light grey, with its mark at (33, 2) inside.
    EXPECT_EQ(at(image, 230, 115), QColor(240, 240, 240));
    // Box corner plus mark position plus pixel (7, 2) of the mark, which is red; the bitmap test
    // looks at the same pixel.
    EXPECT_EQ(at(image, 220 + 33 + 7, 80 + 2 + 2), QColor(200, 0, 0));
    // The control node shows its own colour; its label-free centre is untouched.
    EXPECT_EQ(at(image, 350, 95), QColor(255, 0, 255));
    // The label stands inside its activity's box.
    const auto ink = [](QColor c) { return c.red() < 128 && c.green() < 128 && c.blue() < 128; };
    // The lower part of A2's box. The limit of 128 accepts softened letter edges but not the
    // mark's red of 200.
    EXPECT_GT(count_if(image, QRect(222, 98, 76, 20), ink), 0);
    // The strip starts just below the box, which ends at y 120, so a label that slipped under the
    // activity would be found here.
    EXPECT_EQ(count_if(image, QRect(200, 121, 100, 30), ink), 0);
    // The transition leaves a dimmed state: dotted.
    const int line = count_colour(image, QRect(61, 100, 38, 1), QColor(0, 0, 255));
    // The strip between the two symbols is 38 pixels long. A solid line would fill all 38 and a
    // missing one none, so a count in between means dots.
    EXPECT_GT(line, 5);
    EXPECT_LT(line, 38);

    ProcessView::SetCurrentView(previous);
}
