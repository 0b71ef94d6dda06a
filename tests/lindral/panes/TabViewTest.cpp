/*
 * Exercises a pane that keeps a strip of tabs in step with a stack of pages, of which at most one
 * is visible. Selecting by index, clicking the strip, showing an item and activating a page all
 * have to end with the matching page shown, and the pane publishes an "activate_tab" event that
 * the tests collect in a log. Further tests cover the strip's position, tab images, and who
 * deletes a page when it goes early, is released or is left in the pane.
 */
#include <panes/Tab.h>

#include "PaneTestKit.h"

#include <panes/TabView.h>
#include <shell/CommandIds.h>

#include <gtest/gtest.h>

#include <string>

using namespace pane_test;

namespace {

// "v" for each visible page, "-" for each hidden one.
std::string pages(const TabView& view)
{
    std::string out;
    // isVisible() also needs the view itself to be shown, so call view.show() first or every page
    // counts as hidden.
    for (int i = 0; i < view.get_tab_count(); ++i)
        out += view.get_tab(i)->isVisible() ? "v" : "-";
    return out;
}

// Gives each test a shown view with three pages. The view takes over the pages, so nothing here
// deletes them.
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
    // The cases run on one view. Index 7 is past the end and hides every page, but the strip keeps
    // 1 from the case before.
    const struct
    {
        int index;
        const char* want;
        int strip;
    } cases[] = {{0, "v--", 0}, {2, "--v", 2}, {1, "-v-", 1}, {7, "---", 1}};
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
    // A negative index stands for the strip's current tab, here 2, so the third page stays.
    view.select_tab(-1);
    EXPECT_EQ(pages(view), "--v");
}

TEST_F(ThreeTabs, ShowTabShowsTheItemsTabAndAnswersTheLastIndex)
{
    // The answer is the last index, 2, although tab 1 is shown. An item from outside the view gets
    // the same answer, so the result does not tell whether anything was found.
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
    // Strip and page fill the height without gap or overlap in either position; only their order
    // changes.
    EXPECT_EQ(page->height() + strip->height(), view.height());

    // The strip's own menu moves it through the pane.
    EXPECT_TRUE(strip->OnCommand(command_id::TabsTop));
    EXPECT_TRUE(view.has_tabs_on_top());
    EXPECT_EQ(strip->shape(), QTabBar::RoundedNorth);
    EXPECT_EQ(page->y(), strip->height());
}

// "name@stamp" of each "activate_tab" the pane published.
std::vector<std::string> activations(const EventLog& log)
{
    std::vector<std::string> out;
    for (const auto& e : log.events)
        if (e.type == "activate_tab")
            out.push_back(text(e.copy.get(), sKey("activate_tab_name")) + "@" +
                          text(e.copy.get(), sKey("stamp")));
    return out;
}

TEST(TabViewTest, EveryAdditionShowsTabZeroAndPublishesItsCaptionStamped)
{
    // Supplies the stamp 5 and must exist before the tabs are added, as adding already publishes.
    // The log is attached before the first tab for the same reason.
    ActiveDocument active(5);
    TabView view;
    EventLog log(&view);
    for (const char* name : {"One", "Two", "Three"})
        view.add_tab(new Tab(QString::fromUtf8(name)));
    view.resize(300, 200);
    view.show();
    EXPECT_EQ(pages(view), "v--");
    // Each addition selects tab 0 again, so "One" is published three times and the new captions
    // never.
    EXPECT_EQ(activations(log), (std::vector<std::string>{"One@5", "One@5", "One@5"}));
    for (int i = 0; i < view.get_tab_count(); ++i)
        EXPECT_EQ(view.get_tab(i)->parentWidget(), &view);
}

TEST_F(ThreeTabs, AClickPublishesOnceForTheTabShownAndAnIndexPastTheEndNothing)
{
    // Attached after the fixture added its tabs, so those earlier events are not in it.
    EventLog log(&view);
    view.get_tab_ctrl()->setCurrentIndex(2);
    EXPECT_EQ(pages(view), "--v");
    // No document is active here, so nothing follows the "@".
    EXPECT_EQ(activations(log), std::vector<std::string>{"Three@"});
    EXPECT_EQ(view.current_item(), view.get_item(2));

    log.events.clear();
    view.select_tab(3);
    EXPECT_EQ(pages(view), "---");
    EXPECT_TRUE(log.events.empty());
}

// A page that counts its deaths.
class CountedTab : public Tab
{
public:
    CountedTab(const char* name, int& deaths) : Tab(QString::fromUtf8(name)), deaths(deaths) {}
    ~CountedTab() override { ++deaths; }
    // A reference, so the counter must outlive the page; the tests declare it before the view.
    int& deaths;
};

TEST(TabViewTest, APageThatGoesFirstLeavesThePaneAndIsDeletedOnce)
{
    int deaths = 0;
    {
        TabView view;
        view.add_tab(new CountedTab("Process", deaths));
        auto* history = new CountedTab("History", deaths);
        view.add_tab(history);
        view.add_tab(new CountedTab("Information", deaths));
        // The middle page is taken, so "Information" has to move from index 2 to 1 in the strip.
        // The view deletes the other two at the end of the block, which makes three deaths in all;
        // a fourth would mean a double deletion.
        delete history; // as a window that goes with its own window does
        EXPECT_EQ(deaths, 1);
        ASSERT_EQ(view.get_tab_count(), 2);
        EXPECT_EQ(view.get_tab_ctrl()->count(), 2);
        EXPECT_EQ(view.get_tab_ctrl()->tabText(1), "Information");
    }
    EXPECT_EQ(deaths, 3);
}

TEST(TabViewTest, AReleasedItemKeepsItsPageAndRenamingChangesTheStrip)
{
    int deaths = 0;
    // Lives on the stack, so the view must have let go of it completely before the block ends.
    CountedTab portal("Portal", deaths);
    {
        TabView view;
        view.add_tab(new Tab(QStringLiteral("Work")));
        view.add_tab(&portal);
        view.get_tab(0)->rename_tab(QStringLiteral("Home"));
        EXPECT_EQ(view.get_tab_ctrl()->tabText(0), "Home");
        EXPECT_EQ(view.get_tab(0)->get_name(), "Home");

        EventLog log(&view);
        portal.activate_tab();
        EXPECT_EQ(activations(log), std::vector<std::string>{"Portal@"});

        // Takes the item and its tab out of the view but leaves the page alive.
        portal.get_tab_item()->release();
        EXPECT_EQ(portal.get_tab_item(), nullptr);
        EXPECT_EQ(view.get_tab_count(), 1);
        EXPECT_EQ(view.get_tab_ctrl()->count(), 1);
        portal.activate_tab(); // without an item: nothing
        // The page may still be a child widget of the view, and Qt deletes children with their
        // parent, so it is detached before the view goes.
        portal.setParent(nullptr);
    }
    EXPECT_EQ(deaths, 0);
}

TEST(TabViewTest, ALabelsBitmapBecomesTheTabsImage)
{
    TabView view;
    // The item is built by hand to give its label a bitmap; a page added directly has none.
    view.add_tab(new TabItem(new Tab(QStringLiteral("Work")),
                             new TabLabel(QStringLiteral("Work"),
                                          QStringLiteral(LINDRAL_TAB_BITMAP))));
    view.add_tab(new Tab(QStringLiteral("Plain")));
    EXPECT_FALSE(view.get_tab_ctrl()->tabIcon(0).isNull());
    EXPECT_TRUE(view.get_tab_ctrl()->tabIcon(1).isNull());
    // One image for two tabs: the plain tab adds no entry to the list.
    EXPECT_EQ(view.get_image_list().GetImageCount(), 1);
}

} // namespace
