#include <shell/CLindralMenu.h>

#include <shell/CommandIds.h>

namespace {

struct MenuLine
{
    int id; // 0: a separator
    const char* text;
};

void append(PopupMenu& menu, std::initializer_list<MenuLine> lines)
{
    for (const MenuLine& line : lines) {
        if (line.id == 0)
            menu.AppendSeparator();
        else
            menu.AppendMenu(line.id, line.text);
    }
}

} // namespace

bool CLindralMenu::load_by_id(int menu_id, PopupMenu& menu)
{
    switch (menu_id) {
    case tree_menu:
        // The trailing blank of "Refresh All " is the resource's own.
        append(menu, {{command_id::ExpandAll, "E&xpand All"},
                      {command_id::CollapseAll, "&Collapse All"},
                      {0, ""},
                      {command_id::RefreshAll, "&Refresh All "},
                      {0, ""},
                      {command_id::HideNavigationPane, "&Hide Navigation Pane"}});
        return true;
    case work_bar_menu:
        append(menu, {{command_id::BarLargeIcons, "&Large Icons"},
                      {command_id::BarSmallIcons, "&Small Icons"},
                      {0, ""},
                      {command_id::BarPaste, "&Paste"},
                      {0, ""},
                      {command_id::BarAddGroup, "&Add Group"},
                      {command_id::BarRemoveGroup, "&Remove Group"},
                      {command_id::BarRenameGroup, "Re&name Group"},
                      {0, ""},
                      {command_id::BarHide, "&Hide Shortcut Bar"}});
        return true;
    case shortcut_menu:
        append(menu, {{command_id::BarOpen, "&Open"},
                      {0, ""},
                      {command_id::BarCut, "Cu&t"},
                      {command_id::BarCopy, "&Copy"},
                      {0, ""},
                      {command_id::BarRemoveShortcut, "&Remove Shortcut"},
                      {command_id::BarRenameShortcut, "Re&name Shortcut"}});
        return true;
    case history_header_menu:
        append(menu, {{39063, "Sort &Ascending"},
                      {39064, "Sort &Descending"},
                      {0, ""},
                      {39065, "&Clear All"},
                      {39067, "&Hide Work Pane"}});
        return true;
    default:
        return false;
    }
}

bool CLindralMenu::load_for_element(const sElement* element, PopupMenu& menu)
{
    return load_for_element(element, work_tree_context, menu);
}

bool CLindralMenu::load_for_element(const sElement*, int, PopupMenu&)
{
    return false;
}
