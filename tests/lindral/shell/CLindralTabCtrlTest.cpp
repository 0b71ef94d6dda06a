/*
 * Checks the tab strip's right-click menu without opening a real one. MenuAnswer registers itself
 * as the menu tracker, keeps each menu it is handed and returns the command id chosen beforehand,
 * while FakeTabView plays the pane that owns the strip. A test sets `answer` before it clicks,
 * because the menu is shown and answered inside the click, and then reads the kept menu and the
 * view's side.
 */
#include <shell/CLindralTabCtrl.h>

#include <shell/CommandIds.h>

#include <platform/PopupMenu.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QPointF>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tabbed pane's side: where its strip is.
class FakeTabView : public TabStripOwner
{
public:
    bool has_tabs_on_top() const override { return on_top; }
    void set_tabs_top() override { on_top = true; }
    void set_tabs_bottom() override { on_top = false; }

    bool on_top = true;
};

// Answers menus without a modal loop: keeps what it was shown, chooses `answer`.
class MenuAnswer : public PopupMenuTracker
{
public:
    int track(const PopupMenu& menu, int x, int y) override
    {
        // Kept as a copy, so it can be examined after the caller's menu is gone.
        shown.push_back(menu);
        at = QPoint(x, y);
        return answer;
    }

    // The menu's items as "text", with "[x] " before a checked one.
    std::vector<std::string> last_items() const
    {
        // Needs at least one menu shown, since back() of an empty vector is undefined; the tests
        // check the count first.
        std::vector<std::string> items;
        for (const PopupMenu::Item& item : shown.back().items())
            items.push_back((item.checked ? "[x] " : "") + item.text + " " +
                            std::to_string(item.id));
        return items;
    }

    int answer = 0;
    std::vector<PopupMenu> shown;
    QPoint at;

private:
    // Declared last, so the members that track() uses are built before it and destroyed after it.
    ScopedService<PopupMenuTracker*> in_use{popup_menu_tracker(), this};
};

// The two points differ on purpose where the menu's place is tested: it must open at the screen
// position. sendEvent returns only when the press has been handled.
void click(CLindralTabCtrl& tabs, Qt::MouseButton button, QPoint local, QPoint screen)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(screen), button, button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&tabs, &press);
}

using Items = std::vector<std::string>;
const Items TopChecked = {"[x] Tabs on &Top 39210", "Tabs on &Bottom 39211"};
const Items BottomChecked = {"Tabs on &Top 39210", "[x] Tabs on &Bottom 39211"};

} // namespace

TEST(CLindralTabCtrlTest, RightClickMenuChecksThePositionAndMovesTheStrip)
{
    FakeTabView view;
    CLindralTabCtrl tabs;
    tabs.addTab("Work");
    tabs.SetTabView(&view);
    MenuAnswer menu;

    menu.answer = command_id::TabsBottom;
    click(tabs, Qt::RightButton, {5, 5}, {305, 405});
    ASSERT_EQ(menu.shown.size(), 1u);
    EXPECT_EQ(menu.last_items(), TopChecked);
    EXPECT_EQ(menu.at, QPoint(305, 405));
    EXPECT_FALSE(view.on_top);

    menu.answer = 0; // dismissed: the strip stays
    click(tabs, Qt::RightButton, {6, 6}, {306, 406});
    EXPECT_EQ(menu.last_items(), BottomChecked);
    EXPECT_FALSE(view.on_top);

    menu.answer = command_id::TabsTop;
    click(tabs, Qt::RightButton, {6, 6}, {306, 406});
    EXPECT_TRUE(view.on_top);
    // `answer` is still TabsTop, so this click picks the side already in use; only the check mark
    // matters.
    click(tabs, Qt::RightButton, {6, 6}, {306, 406});
    EXPECT_EQ(menu.last_items(), TopChecked);
}

TEST(CLindralTabCtrlTest, OnlyTheRightButtonOpensTheMenu)
{
    FakeTabView view;
    CLindralTabCtrl tabs;
    tabs.addTab("Work");
    tabs.SetTabView(&view);
    MenuAnswer menu;
    click(tabs, Qt::LeftButton, {5, 5}, {5, 5});
    click(tabs, Qt::MiddleButton, {5, 5}, {5, 5});
    EXPECT_TRUE(menu.shown.empty());
}

TEST(CLindralTabCtrlTest, WithoutAPaneTheMenuChecksBottomAndItsCommandsDoNothing)
{
    CLindralTabCtrl tabs;
    MenuAnswer menu;
    menu.answer = command_id::TabsTop;
    click(tabs, Qt::RightButton, {1, 1}, {1, 1});
    ASSERT_EQ(menu.shown.size(), 1u);
    EXPECT_EQ(menu.last_items(), BottomChecked);
    // The command counts as handled even with no pane to move; the id just past the two is
    // refused.
    EXPECT_TRUE(tabs.OnCommand(command_id::TabsBottom));
    EXPECT_FALSE(tabs.OnCommand(39212));
}
