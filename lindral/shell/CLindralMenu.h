#pragma once

#include <platform/PopupMenu.h>

class sElement;

// The program's context menus, kept as data: a menu resource is a list of items by number, and
// an element's menu is the one its class is given.
class CLindralMenu
{
public:
    // The menu resource `menu_id` appended to `menu`; false (and nothing appended) for an id
    // that names no menu.
    static bool load_by_id(int menu_id, PopupMenu& menu);
    // The menu of the element's class appended to `menu`; false when its class has none. No
    // class is given a menu yet.
    static bool load_for_element(const sElement* element, PopupMenu& menu);
    // The same for the place the menu is shown in (one of the contexts below).
    static bool load_for_element(const sElement* element, int context, PopupMenu& menu);

    // Where an object's menu is shown.
    static constexpr int work_tree_context = 0;
    static constexpr int list_context = 1;
    static constexpr int diagram_context = 2;
    static constexpr int history_context = 3;

    // The tree background's menu.
    static constexpr int tree_menu = 1093;
    // The work bar's menu ("Shortcut Bar") and a shortcut's menu ("Shortcut").
    static constexpr int work_bar_menu = 1092;
    static constexpr int shortcut_menu = 1097;
    // The history list's heading menu.
    static constexpr int history_header_menu = 1122;
};
