#include <platform/PopupMenu.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

namespace {

// File > (Open, gray Save), a separator, Exit.
PopupMenu sample()
{
    PopupMenu file;
    file.AppendMenu(11, "&Open");
    file.AppendMenu(12, "&Save");
    PopupMenu menu;
    menu.AppendSubMenu("&File", file);
    menu.AppendSeparator();
    menu.AppendMenu(13, "E&xit");
    EXPECT_TRUE(menu.EnableMenuItem(12, false));
    return menu;
}

// The shown menu as text: "-" for a separator, "~" before a gray item, sub-menus in brackets.
std::string describe(const QMenu* menu)
{
    std::string out;
    for (const QAction* action : menu->actions()) {
        out += out.empty() ? "" : " ";
        if (action->isSeparator()) {
            out += "-";
            continue;
        }
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        out += (action->isEnabled() ? "" : "~") + action->text().toStdString();
#pragma GCC diagnostic pop
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        if (action->menu())
            out += "[" + describe(action->menu()) + "]";
#pragma GCC diagnostic pop
    }
    return out;
}

TEST(PopupMenuTest, SubMenuItemsAreFoundCheckedAndGrayed)
{
    PopupMenu menu = sample();
    ASSERT_NE(menu.find(12), nullptr);
    EXPECT_TRUE(menu.find(12)->grayed);
    EXPECT_FALSE(menu.find(11)->grayed);
    EXPECT_TRUE(menu.CheckMenuItem(11, true));
    EXPECT_TRUE(menu.find(11)->checked);
    // Separators and sub-menus carry no command.
    EXPECT_EQ(menu.find(0), nullptr);
    EXPECT_FALSE(menu.EnableMenuItem(0, false));
    EXPECT_FALSE(menu.EnableMenuItem(99, false));
    EXPECT_TRUE(menu.items()[1].separator);
}

TEST(PopupMenuTest, TheQtMenuShowsSeparatorsGrayItemsAndSubMenusAndAnswersASubMenusCommand)
{
    const PopupMenu menu = sample();
    std::string shown;
    QTimer::singleShot(0, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        shown = describe(popup);
        // Into the sub-menu and onto its first item, as the user does.
        popup->setActiveAction(popup->actions()[0]);
        QTest::keyClick(popup, Qt::Key_Right);
        QMenu* sub = popup->actions()[0]->menu();
        QTest::keyClick(sub, Qt::Key_Return);
    });
    EXPECT_EQ(menu.TrackPopupMenu(10, 10), 11);
    EXPECT_EQ(shown, "&File[&Open ~&Save] - E&xit");
}

} // namespace
