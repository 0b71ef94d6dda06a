// The text painter: which text it shows, how it measures itself and where it stands beside or
// inside a symbol and along a relation.
#include <diagrams/TextPainter.h>
#include <diagrams/sActivityPainter.h>
#include <diagrams/sCanvas.h>
#include <diagrams/sRelationPainter.h>

#include "PaintFixture.h"

#include <kesto/sElement.h>

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace paint_fixture;

namespace {

// Each test builds a small model tree and a matching painter tree, draws the label once and then
// compares its position, size, region or ink with expected values. Labelled does this set-up for
// the tests that need an ordinary parent, while the last two build their trees by hand. The parent
// must be initialised before the label is added and drawn, since the label takes its text and its
// place from the parent. Expected text sizes are measured on the test's own canvas, so they follow
// the fonts of the machine.
void set(sElement* e, const char* key, const char* value)
{
    static_cast<void>(e->set_value(sKey(key), sValue(value)));
}

// A model parent with its painter below a root, and a label model below the parent whose text
// painter hangs below the parent's painter. Owns all of them.
struct Labelled
{
    // Members are destroyed in reverse order of declaration: the canvas and the QPainter go before
    // the image they draw on, and the painters go before the models they were initialised with.
    // Keep this order when adding members.
    sElement models;
    sElement painters;
    sElement* parent_model = nullptr;
    sElement* label_model = nullptr;
    TextPainter* label = nullptr;
    QImage image = make_image(240, 160);
    QPainter dc{&image};
    sCanvas canvas{&dc};

    // ParentPainter decides whether the label is placed beside a symbol or along a relation. The
    // parent passes into the models tree here, so callers hand over a fresh element and must not
    // delete it.
    template <class ParentPainter>
    void make(sElement* parent, const char* label_attributes[][2], int n)
    {
        parent_model = parent;
        EXPECT_EQ(models.insert(parent_model), 0);
        auto* parent_painter = new ParentPainter;
        EXPECT_EQ(painters.insert(parent_painter), 0);
        parent_painter->init(parent_model);
        label_model = new sElement(sType("caption_label"));
        // The array carries no length of its own, so n must match the number of attribute rows the
        // caller wrote.
        for (int i = 0; i < n; ++i)
            set(label_model, label_attributes[i][0], label_attributes[i][1]);
        // The label shows an attribute of its parent, named by "link.name", so its model has to
        // hang below the parent before the label is initialised and drawn.
        EXPECT_EQ(parent_model->insert(label_model), 0);
        label = new TextPainter;
        EXPECT_EQ(parent_painter->insert(label), 0);
        label->init(label_model);
        label->draw(canvas);
    }
    QRect box() const
    {
        return QRect(label->get_x(), label->get_y(), label->get_width(), label->get_height());
    }
};

// The returned element belongs to nobody until the caller inserts it. The numbers are stored as
// text, just as they would be read from a file.
sElement* symbol_model(int x, int y, int w, int h, const char* caption)
{
    auto* e = new sElement(sType("state"));
    set(e, "position.x", std::to_string(x).c_str());
    set(e, "position.y", std::to_string(y).c_str());
    set(e, "size.width", std::to_string(w).c_str());
    set(e, "size.height", std::to_string(h).c_str());
    set(e, "description", caption);
    return e;
}

// The points are written as "x,y" pairs separated by semicolons, and an empty string means a
// relation without points. The description "yes" is the text that a label linked to it shows.
sElement* relation_model(const char* midpoints)
{
    auto* e = new sElement(sType("transition"));
    set(e, "midpoints", midpoints);
    set(e, "description", "yes");
    return e;
}

// Measures the text as one unwrapped line and returns the width and height that measure_text puts
// into w and h.
QSize extent(sCanvas& canvas, const QString& text, int size, bool bold = false)
{
    int w = 0, h = 0;
    FontSpec font{size, false, bold};
    canvas.measure_text(w, h, text, &font);
    return QSize(w, h);
}

} // namespace

TEST(TextPainterTest, MiddleLabelCoversItsSymbolAndDrawsInsideIt)
{
    Labelled t;
    const char* attrs[][2] = {{"link.name", "description"},
                              {"position.type", "BySide"},
                              {"position.side", "middle"},
                              {"font.size", "8"}};
    t.make<sSymbolPainter>(symbol_model(10, 10, 80, 40, "Check order"), attrs, 4);
    EXPECT_EQ(t.label->get_text(), "Check order");
    // With the side "middle" the label takes the whole rectangle of the symbol, not the size of
    // its text.
    EXPECT_EQ(t.box(), QRect(10, 10, 80, 40));
    ASSERT_NE(t.label->get_region(), nullptr);
    EXPECT_EQ(*t.label->get_region(), QRegion(10, 10, 80, 40));
    // Painting must be finished before the image's pixels are examined.
    t.dc.end();
    const QRect ink = ink_box(t.image);
    ASSERT_FALSE(ink.isNull());
    // The ink may reach from x 10 to 89 and from y 10 to 49, the last pixels of an 80 by 40
    // rectangle at (10, 10).
    EXPECT_TRUE(QRect(10, 10, 80, 40).contains(ink)) << ink.x() << "," << ink.y();
}

TEST(TextPainterTest, LabelBesideASymbolIsMeasuredOnOneLineAndFramedIsTwoLarger)
{
    for (const bool framed : {false, true}) {
        SCOPED_TRACE(framed);
        Labelled t;
        const char* attrs[][2] = {{"link.name", "description"},
                                  {"position.type", "BySide"},
                                  {"position.side", "bottom"},
                                  {"font.size", "8"},
                                  {"is_framed", framed ? "1" : "0"}};
        t.make<sSymbolPainter>(symbol_model(20, 30, 60, 20, "Label text"), attrs, 5);
        const QSize one_line = extent(t.canvas, "Label text", 8);
        // The symbol ends at y = 30 + 20 = 50 and the label starts 2 below it, at 52, with both
        // left edges at x = 20.
        EXPECT_EQ(t.box(), QRect(QPoint(20, 52), one_line));
        const int grow = framed ? 2 : 0;
        // The frame enlarges only the region, by 2 in each direction. The label's own width and
        // height stay those of the text.
        EXPECT_EQ(t.label->get_region()->boundingRect(),
                  QRect(QPoint(20, 52), one_line + QSize(grow, grow)));
        t.dc.end();
        const QRect ink = ink_box(t.image);
        EXPECT_GE(ink.left(), 20 + grow);
        EXPECT_GE(ink.top(), 52);
    }
}

TEST(TextPainterTest, MaxWidthWrapsAndALongWordWidens)
{
    const struct
    {
        const char* text;
        bool wraps;
    } cases[] = {{"one two three four five six seven", true}, {"Unbreakablewordthatislong", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Labelled t;
        const char* attrs[][2] = {{"link.name", "description"},
                                  {"has_max_width", "1"},
                                  {"size.width", "50"},
                                  {"font.size", "8"}};
        // The symbol is only 10 by 10, so a width of 50 can't have come from it.
        t.make<sSymbolPainter>(symbol_model(0, 0, 10, 10, c.text), attrs, 4);
        const QSize one_line = extent(t.canvas, c.text, 8);
        if (c.wraps) {
            EXPECT_EQ(t.label->get_width(), 50);
            EXPECT_GE(t.label->get_height(), 3 * one_line.height());
        } else {
            // A single word offers no place to break, so the label grows past the 50 and stays one
            // line high.
            EXPECT_GE(t.label->get_width(), one_line.width());
            EXPECT_EQ(t.label->get_height(), one_line.height());
        }
    }
}

TEST(TextPainterTest, MissingAttributeShowsNothingAndHasTheSizeOfAnEmptyText)
{
    Labelled t;
    const char* attrs[][2] = {{"link.name", "no_such_attribute"}, {"font.size", "8"}};
    t.make<sSymbolPainter>(symbol_model(0, 0, 10, 10, "x"), attrs, 2);
    EXPECT_TRUE(t.label->get_text().isEmpty());
    // Compared with a measured empty text instead of 0, so the test also holds if measuring adds
    // some width of its own.
    EXPECT_EQ(t.label->get_width(), extent(t.canvas, "", 8).width());
    t.dc.end();
    EXPECT_EQ(count_colour(t.image, t.image.rect(), QColor(0, 0, 0)), 0);
}

TEST(TextPainterTest, RelationLabelStandsBesideOneSegment)
{
    const struct
    {
        const char* name;
        const char* midpoints;
        const char* px;
        const char* py;
        bool release4;
        // For two points the offset starts at their midpoint: position.x runs along the line and
        // position.y to its side. From (50, 0), "10","0" gives (60, 0) and "0","10" gives (50,
        // -10), which is above the line because y grows downwards. With more points it starts at
        // the point with index (n - 1) / 2: 1 for three or four points, 2 for five.
        QPoint centre; // invalid: use `absolute` as the top-left corner
        QPoint absolute;
    } cases[] = {
        {"two points, to the side", "0,0;100,0", "0", "10", false, QPoint(50, -10), {}},
        {"two points, beyond the middle", "0,0;100,0", "10", "0", false, QPoint(60, 0), {}},
        {"three points: the first segment's end",
         "0,0;100,0;100,100",
         "0",
         "0",
         false,
         QPoint(100, 0),
         {}},
        {"four points: P0 to P1", "0,0;100,0;100,100;200,100", "0", "0", false, QPoint(100, 0), {}},
        {"five points: P1 to P2",
         "0,0;100,0;100,100;200,100;200,200",
         "0",
         "0",
         false,
         QPoint(100, 100),
         {}},
        {"release 4: absolute", "0,0;100,0", "7", "9", true, QPoint(), QPoint(7, 9)},
        {"one point: as it stands", "10,20", "5", "7", false, QPoint(), QPoint(5, 7)},
        {"no points: as it stands", "", "5", "7", false, QPoint(), QPoint(5, 7)},
        {"coincident anchor and middle", "30,30;30,30;30,30", "5", "7", false, QPoint(),
         QPoint(5, 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the label set-up, so the release answer is still in place while the
        // trees are being destroyed.
        ScopedService<std::function<bool()>> release(active_release4(), [&] { return c.release4; });
        Labelled t;
        const char* attrs[][2] = {{"link.name", "description"},
                                  {"position.x", c.px},
                                  {"position.y", c.py},
                                  {"font.size", "8"}};
        t.make<sRelationPainter>(relation_model(c.midpoints), attrs, 4);
        const int w = t.label->get_width(), h = t.label->get_height();
        // With no width, the centre and the left edge would coincide and the check below would
        // prove little.
        ASSERT_GT(w, 0);
        // QPoint() is (0, 0) and counts as null, so a row is absolute when only its second point
        // is set. Otherwise the corner is the centre minus half the size, with odd sizes halved
        // downwards.
        const QPoint want = c.centre.isNull() && !c.absolute.isNull()
                                ? c.absolute
                                : c.centre - QPoint(w / 2, h / 2);
        EXPECT_EQ(QPoint(t.label->get_x(), t.label->get_y()), want);
    }
}

TEST(TextPainterTest, TwentyByTenLabelOnAHorizontalRelation)
{
    // A label of a fixed size: placed by its measured size.
    sElement painters;
    auto* relation = new sRelationPainter;
    ASSERT_EQ(painters.insert(relation), 0);
    std::unique_ptr<sElement> model(relation_model("0,0;100,0"));
    relation->init(model.get());
    // Replaces the measuring by a constant, so the expected position is exact whatever fonts are
    // installed.
    class Fixed : public TextPainter
    {
    public:
        void set_size(sElement*, sCanvas*) override
        {
            width = 20;
            height = 10;
        }
    };
    auto* label = new Fixed;
    ASSERT_EQ(relation->insert(label), 0);
    auto* label_model = new sElement(sType("caption_label"));
    set(label_model, "position.x", "0");
    set(label_model, "position.y", "10");
    ASSERT_EQ(model->insert(label_model), 0);
    label->init(label_model);
    // Only coordinates are read afterwards, so the image can be far smaller than the place where
    // the label lands.
    QImage image = make_image(10, 10);
    QPainter dc(&image);
    sCanvas canvas(&dc);
    label->draw(canvas);
    // The centre is (50, -10), 10 to the side of the midpoint. Taking off half of 20 by 10 gives
    // (40, -15).
    EXPECT_EQ(QPoint(label->get_x(), label->get_y()), QPoint(40, -15));
}

TEST(TextPainterTest, TriggerLabelShowsTheTriggerTextAboveTheActivitysRightEnd)
{
    sElement painters;
    std::unique_ptr<sElement> activity(new sElement(sType("activity")));
    set(activity.get(), "category.description", "Trigger");
    set(activity.get(), "position.x", "100");
    set(activity.get(), "position.y", "50");
    set(activity.get(), "size.width", "80");
    set(activity.get(), "size.height", "40");
    auto* painter = new sActivityPainter;
    ASSERT_EQ(painters.insert(painter), 0);
    painter->init(activity.get());
    // The test gave the activity no members, so this one was added by the painter's init. It is
    // the label model used below.
    ASSERT_EQ(activity->get_n_members(), 1);
    auto* label = new TextPainter;
    ASSERT_EQ(painter->insert(label), 0);
    label->init(activity->get_member(0));
    QImage image = make_image(240, 120);
    QPainter dc(&image);
    sCanvas canvas(&dc);
    label->draw(canvas);
    EXPECT_EQ(label->get_text(), "Trigger");
    // The test sets no font, so size 10 in bold is what the trigger label brings along.
    const QSize size = extent(canvas, "Trigger", 10, true);
    // The label's right edge meets the activity's at 100 + 80 = 180, and its bottom lies 2 above
    // the activity's top at 50.
    EXPECT_EQ(QPoint(label->get_x(), label->get_y()),
              QPoint(180 - size.width(), 50 - size.height() - 2));
}
