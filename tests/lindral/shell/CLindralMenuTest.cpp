#include <shell/CLindralMenu.h>

#include <shell/CommandIds.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string describe(const PopupMenu& menu)
{
    std::string out;
    for (const PopupMenu::Item& item : menu.items())
        out += (out.empty() ? "" : "|") +
               (item.separator ? std::string("-") : item.text + "=" + std::to_string(item.id));
    return out;
}

TEST(CLindralMenuTest, TheTreeMenuIsLoadedByItsNumber)
{
    PopupMenu menu;
    ASSERT_TRUE(CLindralMenu::load_by_id(1093, menu));
    EXPECT_EQ(describe(menu), "E&xpand All=39196|&Collapse All=39197|-|&Refresh All =39006|-|"
                              "&Hide Navigation Pane=39142");
}

TEST(CLindralMenuTest, TheWorkBarMenusAreLoadedByTheirNumbers)
{
    const struct
    {
        int id;
        const char* items;
    } cases[] = {
        {1092, "&Large Icons=39212|&Small Icons=39213|-|&Paste=39080|-|&Add Group=39214|"
               "&Remove Group=39233|Re&name Group=39227|-|&Hide Shortcut Bar=39216"},
        {1097, "&Open=39194|-|Cu&t=39228|&Copy=39229|-|&Remove Shortcut=39232|"
               "Re&name Shortcut=39231"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        PopupMenu menu;
        ASSERT_TRUE(CLindralMenu::load_by_id(c.id, menu));
        EXPECT_EQ(describe(menu), c.items);
    }
}

TEST(CLindralMenuTest, AnUnknownMenuAppendsNothing)
{
    PopupMenu menu;
    menu.AppendMenu(command_id::CreateShortcut, "Shortcut");
    for (int id : {0, 1091, 1094, -1}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(CLindralMenu::load_by_id(id, menu));
        EXPECT_EQ(menu.items().size(), 1u);
    }
}

} // namespace
