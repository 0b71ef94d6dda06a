#pragma once

#include <platform/Service.h>

#include <string>
#include <vector>

// A popup menu as the program builds one on the spot: command items in order, each with its
// command id, its text ("&" before the mnemonic letter, "&&" for an ampersand), a check mark and
// a gray (disabled) mark; separators; and sub-menus, whose items are chosen like the menu's own.
// TrackPopupMenu shows it and answers the chosen command; the caller then runs that command
// itself. The piece that shows menus can be replaced, so tests choose an item without a modal loop.
class PopupMenu
{
public:
    struct Item
    {
        int id = 0;
        std::string text;
        bool checked = false;
        bool grayed = false;
        bool separator = false;
        std::vector<Item> sub_items = {}; // a sub-menu's items (id 0); empty for a command
    };

    void AppendMenu(int id, std::string text);
    void AppendSeparator();
    // Appends a sub-menu under `text` with the items of `sub`.
    void AppendSubMenu(std::string text, const PopupMenu& sub);
    // Grays or enables the item with command `id`, in sub-menus too; false when there is none.
    bool EnableMenuItem(int id, bool enabled);
    // Sets or clears the check mark of the item with command `id`; false when there is none.
    bool CheckMenuItem(int id, bool checked);
    const std::vector<Item>& items() const { return menu_items; }
    // The item with command `id`, in sub-menus too, or null.
    const Item* find(int id) const;

    // Shows the menu with its top-left corner at the screen point (x, y) and waits until the
    // user chooses or dismisses it: the chosen item's command id, or 0 when none was chosen.
    int TrackPopupMenu(int x, int y) const;

private:
    std::vector<Item> menu_items;
};

// What shows popup menus. The default one shows a Qt menu; a test installs its own.
class PopupMenuTracker
{
public:
    virtual ~PopupMenuTracker() = default;
    // Shows `menu` at the screen point (x, y); answers a command id of the menu, or 0.
    virtual int track(const PopupMenu& menu, int x, int y) = 0;
};

// The tracker in use (not owned; it must outlive its use); null: the Qt menu.
Service<PopupMenuTracker*>& popup_menu_tracker();
