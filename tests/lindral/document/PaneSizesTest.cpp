/*
 * Checks how pane sizes are restored from a record's gct settings and saved to them. Restoring
 * divides the window's width over three columns and its height over two rows, in proportion to the
 * stored numbers or, where these do not serve, by fixed shares. Saving takes one list for the
 * columns and one for the rows, and changes only the settings of panes named there.
 */
#include <document/PaneSizes.h>

#include <model/bus/Vocabulary.h>

#include <support/ObjectCoreTestKit.h>

using namespace core_test;

namespace {

class PaneSizesTest : public CoreFixture
{
protected:
    void store(const sType& pane, const sKey& key, const char* value)
    {
        ASSERT_EQ(record->get_settings(types::gct, {pane})->set_value(key, sValue(value)), 0);
    }

    std::string stored(const sType& pane, const sKey& key)
    {
        return text(record->get_settings(types::gct, {pane}), key);
    }

    // Null until a test opens its record, which must come before store() or stored().
    OC_Document* record = nullptr;
};

TEST_F(PaneSizesTest, StoredSizesAreProportionsOfTheMainWindow)
{
    record = open_record(0);
    // Columns and rows are worked out separately. Widths 100, 200, 300 add up to 600, so 1200
    // pixels become 200, 400, 600. The fixed shares are 10, 30 and 60 percent of the width, and 70
    // and 30 percent of the height. Heights of 1 and 1 are expected to give those shares, 560 and
    // 240, not two halves, while 1 and 3 do divide 800 into 200 and 600.
    const struct
    {
        const char* what;
        const char* work_bar;
        const char* navigation;
        const char* information;
        const char* information_height;
        const char* list_height;
        PaneSizes want;
    } cases[] = {
        {"nothing stored", "", "100", "100", "1", "1", {{120, 360, 720}, {560, 240}}},
        {"widths and heights", "100", "200", "300", "300", "100", {{200, 400, 600}, {600, 200}}},
        {"no heights", "100", "200", "300", "", "", {{200, 400, 600}, {560, 240}}},
        {"widths add up to nothing", "0", "0", "", "1", "3", {{120, 360, 720}, {200, 600}}},
        {"not numbers", "wide", "x", "y", "", "", {{120, 360, 720}, {560, 240}}},
        {"negative sizes read as 0", "-5", "10", "10", "-1", "4", {{0, 600, 600}, {0, 800}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one record, so each writes all five values, empty ones included, to
        // replace those of the case before.
        store(types::shortcutbar, keys::size_width, c.work_bar);
        store(types::navigation_pane, keys::size_width, c.navigation);
        store(types::information_pane, keys::size_width, c.information);
        store(types::information_pane, keys::size_height, c.information_height);
        store(types::list_view, keys::size_height, c.list_height);
        const PaneSizes sizes = RestorePaneSizes(*record, 1200, 800);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(sizes.columns[i], c.want.columns[i]) << "column " << i;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(sizes.rows[i], c.want.rows[i]) << "row " << i;
    }
}

TEST_F(PaneSizesTest, FixedSharesAreTruncated)
{
    record = open_record(0);
    // Nothing is stored, so the fixed shares apply: 30 percent of 333 is 99.9 and gives 99. Each
    // size is cut on its own, so the columns add up to 1000 of 1001 pixels and the rows to 332 of
    // 333.
    const PaneSizes sizes = RestorePaneSizes(*record, 1001, 333);
    EXPECT_EQ(sizes.columns[0], 100);
    EXPECT_EQ(sizes.columns[1], 300);
    EXPECT_EQ(sizes.columns[2], 600);
    EXPECT_EQ(sizes.rows[0], 233);
    EXPECT_EQ(sizes.rows[1], 99);
}

TEST_F(PaneSizesTest, OnlyLaidOutPanesStoreTheirSizes)
{
    record = open_record(0);
    // The inner splitter's width is stored as the information pane's width, while that pane's
    // height comes from the second list.
    SavePaneSizes(
        *record,
        {{PaneView::work_bar, 150}, {PaneView::navigation, 250}, {PaneView::inner_splitter, 800}},
        {{PaneView::information, 500}, {PaneView::list, 200}});
    EXPECT_EQ(stored(types::shortcutbar, keys::size_width), "150");
    EXPECT_EQ(stored(types::navigation_pane, keys::size_width), "250");
    EXPECT_EQ(stored(types::information_pane, keys::size_width), "800");
    EXPECT_EQ(stored(types::information_pane, keys::size_height), "500");
    EXPECT_EQ(stored(types::list_view, keys::size_height), "200");

    // The work bar hidden, the list pane hidden: their sizes stay.
    SavePaneSizes(*record, {{PaneView::navigation, 300}, {PaneView::inner_splitter, 900}},
                  {{PaneView::information, 700}});
    EXPECT_EQ(stored(types::shortcutbar, keys::size_width), "150");
    EXPECT_EQ(stored(types::navigation_pane, keys::size_width), "300");
    EXPECT_EQ(stored(types::list_view, keys::size_height), "200");

    // Every pane hidden: the placeholder stores nothing.
    SavePaneSizes(*record, {{PaneView::other, 1200}}, {});
    EXPECT_EQ(stored(types::navigation_pane, keys::size_width), "300");
    EXPECT_EQ(stored(types::information_pane, keys::size_width), "900");
}

} // namespace
