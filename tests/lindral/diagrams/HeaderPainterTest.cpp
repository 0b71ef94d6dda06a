// The header painters: the table layout of key, separator and value cells, where a header stands,
// when it announces itself, and cells that fall outside the table.
#include <diagrams/sCanvas.h>
#include <diagrams/sHeaderItemPainter.h>
#include <diagrams/sHeaderPainter.h>

#include "PaintFixture.h"

#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/bus/sPublisher.h>
#include <model/bus/sSubscriber.h>

#include <kesto/sElement.h>

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace paint_fixture;

namespace {

void set(sElement* e, const char* key, const std::string& value)
{
    static_cast<void>(e->set_value(sKey(key), sValue(value.c_str())));
}

// What one header_created event carried, in the order used by the expected lists. The defaulted
// comparison lets whole vectors of them be compared.
struct Announced
{
    long x, y, width, height;
    bool operator==(const Announced&) const = default;
};

// Records announcements in order of arrival. It subscribes in its constructor, so it has to exist
// before the first draw a test wants recorded.
class CreatedLog : public sSubscriber
{
public:
    CreatedLog() { subscribe(sType("header_created"), nullptr); }
    void process(sEvent& e) override
    {
        const auto n = [&](const char* k) { return long(e.get_value(sKey(k))); };
        seen.push_back({n("x"), n("y"), n("width"), n("height")});
    }
    std::vector<Announced> seen;
};

// A cell whose measures the test gives, so the layout does not hang on a font's metrics.
class FixedItem : public sHeaderItemPainter
{
public:
    int key_w = 0, key_h = 0, sep_w = 0, value_w = 0, value_h = 0;
    // Reports the fixed measures to the header in place of measured text. The header is found
    // through the parent, so the item must already be inserted below it; without a canvas nothing
    // is reported.
    void set_size(sElement*, sCanvas* canvas) override
    {
        if (!canvas)
            return;
        if (auto* header = dynamic_cast<sHeaderPainter*>(get_parent()))
            header->update_cell(key_w, key_h, sep_w, value_w, value_h, column, row);
    }
};

// A header model and painter, below roots the fixture owns.
struct Header
{
    // Declared before painters and therefore destroyed after it, so the models are still there
    // while their painters go.
    sElement models;
    sElement painters;
    sElement* model = nullptr;
    sHeaderPainter* header = nullptr;
    // The order of these three counts: the painter draws into the image and the canvas through the
    // painter. They are built in this order and destroyed in reverse.
    QImage image = make_image(400, 200);
    QPainter dc{&image};
    sCanvas canvas{&dc};

    // Font size 12 is the size that cells without fonts of their own fall back on. Model and
    // painter are inserted below their roots before init links them.
    explicit Header(const char* type, int x = 0, int y = 0)
    {
        model = new sElement(sType(type));
        set(model, "position.x", std::to_string(x));
        set(model, "position.y", std::to_string(y));
        set(model, "font.size", "12");
        EXPECT_EQ(models.insert(model), 0);
        header = new sHeaderPainter;
        EXPECT_EQ(painters.insert(header), 0);
        header->init(model);
    }
    // Adds a cell to both trees, its model below the header's model and its painter below the
    // header's painter. Tests that need real measuring name sHeaderItemPainter as the Item; the
    // others get fixed measures.
    template <class Item = FixedItem>
    Item* add(int column, int row, const char* key = "Key", const char* value = "Value")
    {
        auto* item_model = new sElement(sType("lx_header_item"));
        set(item_model, "column", std::to_string(column));
        set(item_model, "row", std::to_string(row));
        set(item_model, "key.string", key);
        set(item_model, "key.value", value);
        EXPECT_EQ(model->insert(item_model), 0);
        auto* item = new Item;
        EXPECT_EQ(header->insert(item), 0);
        // Runs after both insertions, so the item has its parents when it reads its model.
        item->init(item_model);
        return item;
    }
};

// Key and value share one height, so a row is h high.
FixedItem* sized(FixedItem* item, int key_w, int sep_w, int value_w, int h)
{
    item->key_w = key_w;
    item->sep_w = sep_w;
    item->value_w = value_w;
    item->key_h = item->value_h = h;
    return item;
}

} // namespace

TEST(sHeaderPainterTest, OneCellLaysOutAndAnnouncesItsSizeAtFirstAndAfterTurnedOff)
{
    // Subscribed before the header first draws, or the first announcement would be missed.
    CreatedLog log;
    Header h("lx_header");
    sized(h.add(0, 0), 40, 30, 50, 16);
    h.header->draw(h.canvas);
    // Key, separator and value take 40 + 30 + 50 = 120, and the header adds 50 to that. The height
    // is the row's 16 plus 9, negative because this header grows upward from its position.
    EXPECT_EQ(h.header->get_header_width(), 170);
    EXPECT_EQ(h.header->get_header_height(), -25);
    ASSERT_NE(h.header->get_region(), nullptr);
    // The region has a positive height: it starts at -25 and reaches down to 0. The event below
    // carries the signed height of -25 and a y of 25.
    EXPECT_EQ(*h.header->get_region(), QRegion(0, -25, 170, 25));
    const std::vector<Announced> once = {{0, 25, 170, -25}};
    EXPECT_EQ(log.seen, once);

    h.header->draw(h.canvas); // laid out again, with a region: no announcement
    EXPECT_EQ(log.seen, once);

    sPublisher viewer;
    // Turning the header off drops its region, and having no region is what makes the next draw
    // announce again, with the same numbers.
    viewer.publish_event(types::header_turned_off);
    EXPECT_EQ(h.header->get_region(), nullptr);
    h.header->draw(h.canvas);
    const std::vector<Announced> twice = {{0, 25, 170, -25}, {0, 25, 170, -25}};
    EXPECT_EQ(log.seen, twice);
}

TEST(sHeaderPainterTest, KeysAndSeparatorsAlignLeftAndValuesRightInTheirColumn)
{
    Header h("lx_header");
    FixedItem* first = sized(h.add(0, 0), 40, 30, 50, 16);
    FixedItem* second = sized(h.add(0, 1), 60, 30, 20, 16);
    FixedItem* next_column = sized(h.add(1, 0), 10, 30, 10, 16);
    h.header->draw(h.canvas);
    // Column 0: keys 60, values 50, width max(30 + 40 + 40, 30 + 60 + 50) = 140.
    EXPECT_EQ(first->get_x(), 1);
    // Separators start after the widest key of the column, 1 + 60 = 61, in the first row too,
    // although its own key is just 40 wide.
    EXPECT_EQ(first->get_separator_position().x(), 61);
    EXPECT_EQ(second->get_separator_position().x(), 61);
    EXPECT_EQ(first->get_value_position().x(), 1 + 140 - 50);
    // The widest value, 50, sets the start for the whole column: 1 + 140 - 50 = 91, also for this
    // value of 20.
    EXPECT_EQ(second->get_value_position().x(), 1 + 140 - 50);
    EXPECT_EQ(next_column->get_x(), 140 + 25);
}

TEST(sHeaderPainterTest, RowsStackUpwardAboveTheDiagramAndDownwardInAnOpvHeader)
{
    const struct
    {
        const char* type;
        int y;
        // Row 2 lies 38 below the header's top edge in both cases, two rows of 16 plus 6. The
        // upward header is 73 high and ends at 0, so its top is -73 and the row is at -73 + 38 =
        // -35.
        int want_row2;
    } cases[] = {{"lx_header", 0, -35}, {"OPVHeaderSymbol", 100, 100 + 32 + 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Header h(c.type, 10, c.y);
        FixedItem* items[4];
        for (int row = 0; row < 4; ++row)
            items[row] = sized(h.add(0, row), 20, 10, 20, 16);
        h.header->draw(h.canvas);
        EXPECT_EQ(items[2]->get_y(), c.want_row2);
        // Four rows of 16 plus 9. The height is negative for both types, also for the one that
        // grows downward.
        EXPECT_EQ(h.header->get_header_height(), -(64 + 9));
    }
}

TEST(sHeaderPainterTest, OpvHeaderNeverAnnouncesAndFollowsItsPosition)
{
    CreatedLog log;
    Header h("OPVHeaderSymbol", 30, 40);
    sized(h.add(0, 0), 40, 30, 50, 16);
    h.header->draw(h.canvas);
    // This type starts at its own position and extends downward: y is 40 and not 40 - 25.
    EXPECT_EQ(*h.header->get_region(), QRegion(30, 40, 170, 25));
    set(h.model, "position.x", "50");
    set(h.model, "position.y", "60");
    h.header->draw(h.canvas);
    // The position is read from the model again at every draw, so moving the model is enough to
    // move the region.
    EXPECT_EQ(*h.header->get_region(), QRegion(50, 60, 170, 25));
    EXPECT_TRUE(log.seen.empty());
}

TEST(sHeaderPainterTest, CellsOutsideTheTableTakeNoPlaceAndAreNotDrawn)
{
    // Drawn with real measuring: the stray cells must leave the pixels as the valid one alone
    // paints them.
    const auto paint = [](bool with_strays) {
        Header h("lx_header", 0, 0);
        // The header stands above y 0, outside the image, so the origin is moved down by 100 to
        // make it visible.
        h.dc.translate(0, 100);
        h.add<sHeaderItemPainter>(0, 0, "Owner", "Ann");
        if (with_strays)
            for (const auto& [column, row] : {std::pair{3, 0}, {0, 4}, {-1, 0}, {0, -1}, {12, 9}})
                h.add<sHeaderItemPainter>(column, row, "Stray", "Cell");
        sCanvas shifted(&h.dc); // its clip box in the shifted units
        h.header->draw(shifted);
        // Painting is ended before the image is copied into the result.
        h.dc.end();
        return std::make_pair(h.image,
                              QSize(h.header->get_header_width(), h.header->get_header_height()));
    };
    // Column 3, row 4 and negative indexes already count as outside. The same valid cell is
    // painted with and without them, and sizes and pixels must agree.
    const auto [alone, alone_size] = paint(false);
    const auto [strays, strays_size] = paint(true);
    EXPECT_EQ(strays_size, alone_size);
    EXPECT_EQ(strays, alone);
    // Two blank images would be equal as well, so this makes sure that the valid cell was really
    // painted.
    EXPECT_FALSE(ink_box(alone).isNull());
}

TEST(sHeaderItemPainterTest, CellFontsComeFromTheirMembersOrTheHeader)
{
    Header h("lx_header");
    auto* plain = h.add<sHeaderItemPainter>(0, 0);
    // This cell has no header_key or header_value member, so both fonts come from the header's
    // size of 12.
    EXPECT_EQ(plain->get_font().size, 12);
    EXPECT_EQ(plain->get_value_font().size, 12);

    // Built by hand because add() makes no members below the item, and these have to be in place
    // before init reads the fonts.
    auto* item_model = new sElement(sType("lx_header_item"));
    auto* key = new sElement(sType("header_key"));
    set(key, "font.size", "9");
    set(key, "font.is_bold", "1");
    auto* value = new sElement(sType("header_value"));
    set(value, "font.size", "7");
    ASSERT_EQ(item_model->insert(key), 0);
    ASSERT_EQ(item_model->insert(value), 0);
    ASSERT_EQ(h.model->insert(item_model), 0);
    auto* styled = new sHeaderItemPainter;
    ASSERT_EQ(h.header->insert(styled), 0);
    styled->init(item_model);
    EXPECT_EQ(styled->get_font().size, 9);
    EXPECT_TRUE(styled->get_font().is_bold);
    EXPECT_EQ(styled->get_value_font().size, 7);
}
