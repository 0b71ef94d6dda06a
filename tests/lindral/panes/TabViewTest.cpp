#include <panes/Tab.h>

#include <panes/TabView.h>
#include <shell/CommandIds.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// "v" for each visible page, "-" for each hidden one.
std::string pages(const TabView& view)
{
    std::string out;
    for (int i = 0; i < view.get_tab_count(); ++i)
        out += view.get_tab(i)->isVisible() ? "v" : "-";
    return out;
}

class ThreeTabs : public ::testing::Test
{
protected:
    ThreeTabs()
    {
        for (const char* name : {"One", "Two", "Three"})
            view.add_tab(new Tab(QString::fromUtf8(name)));
        view.resize(300, 200);
        view.show();
    }

    TabView view;
};

TEST_F(ThreeTabs, SelectingATabShowsItsPageAndHidesTheOthers)
{
    const struct
    {
        int index;
        const char* want;
        int strip;
    } cases[] = {{0, "v--", 0}, {2, "--v", 2}, {1, "-v-", 1}, {7, "-v-", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        view.select_tab(c.index);
        EXPECT_EQ(pages(view), c.want);
        EXPECT_EQ(view.get_tab_ctrl()->currentIndex(), c.strip);
    }
}

TEST_F(ThreeTabs, NegativeIndexAndStripClicksFollowTheStripsSelection)
{
    view.select_tab(0);
    view.get_tab_ctrl()->setCurrentIndex(2); // as a click on the strip does
    EXPECT_EQ(pages(view), "--v");
    view.select_tab(-1);
    EXPECT_EQ(pages(view), "--v");
}

TEST_F(ThreeTabs, ShowTabShowsTheItemsTabAndAnswersTheLastIndex)
{
    EXPECT_EQ(view.show_tab(view.get_tab(1)->get_tab_item()), 2);
    EXPECT_EQ(pages(view), "-v-");
    EXPECT_EQ(view.get_current_tab(), view.get_tab(1));
    Tab stranger(QStringLiteral("Stranger"));
    EXPECT_EQ(view.show_tab(stranger.get_tab_item()), 2);
    EXPECT_EQ(pages(view), "-v-");
}

TEST_F(ThreeTabs, StripMovesBetweenTopAndBottomWithThePageBesideIt)
{
    view.select_tab(0);
    EXPECT_TRUE(view.has_tabs_on_top());
    Tab* page = view.get_tab(0);
    CLindralTabCtrl* strip = view.get_tab_ctrl();
    EXPECT_EQ(strip->y(), 0);
    EXPECT_EQ(page->y(), strip->height());

    view.set_tabs_bottom();
    EXPECT_FALSE(view.has_tabs_on_top());
    EXPECT_EQ(strip->shape(), QTabBar::RoundedSouth);
    EXPECT_EQ(page->y(), 0);
    EXPECT_EQ(strip->y(), page->height());
    EXPECT_EQ(page->height() + strip->height(), view.height());

    // The strip's own menu moves it through the pane.
    EXPECT_TRUE(strip->OnCommand(command_id::TabsTop));
    EXPECT_TRUE(view.has_tabs_on_top());
    EXPECT_EQ(strip->shape(), QTabBar::RoundedNorth);
    EXPECT_EQ(page->y(), strip->height());
}

} // namespace
