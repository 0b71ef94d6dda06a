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

    // The tree background's menu.
    static constexpr int tree_menu = 1093;
    // The work bar's menu ("Shortcut Bar") and a shortcut's menu ("Shortcut").
    static constexpr int work_bar_menu = 1092;
    static constexpr int shortcut_menu = 1097;
};
