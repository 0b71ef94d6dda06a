#pragma once

#include <platform/Service.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

// An atom's context menu as data: command items (an id and a text with "&" before the mnemonic
// letter), separators and sub-menus. The atoms build it; the control's window layer shows it.
struct AtomMenuItem
{
    int id = 0;
    std::string text;
    bool separator = false;
    std::vector<AtomMenuItem> sub_items; // a sub-menu's items (id 0); empty for a command
};
using AtomMenu = std::vector<AtomMenuItem>;

// A command item of a menu.
inline AtomMenuItem menu_command(int id, const char* text)
{
    AtomMenuItem item;
    item.id = id;
    item.text = text;
    return item;
}

// The commands of the atom menus: the tree's own, those of the resource menus MENU_ITEM and
// MENU_CHANNEL (ID_ATOM_EDIT_ITEM to ID_ATOM_IMPORT_ITEM) and those of the built menus.
inline constexpr int ID_ATOM_CREATE_FOLDER = 32768;
inline constexpr int ID_ATOM_RENAME = 32769;
inline constexpr int ID_ATOM_USER_PREFERENCES = 32770;
inline constexpr int ID_ATOM_EDIT_ITEM = 32801;
inline constexpr int ID_ATOM_DUPLICATE_ITEM = 32802;
inline constexpr int ID_ATOM_EDIT_CHANNEL = 32804;
inline constexpr int ID_ATOM_ROLE_DEFINITION = 32805;
inline constexpr int ID_ATOM_ADD_CHANNEL = 32806;
inline constexpr int ID_ATOM_FIRST_NEW_ITEM = 32809;
inline constexpr int ID_ATOM_LAST_NEW_ITEM = 32819;
inline constexpr int ID_ATOM_IMPORT_ITEM = 32820;
inline constexpr int ID_ATOM_WEB_COMPONENT = 32821;
inline constexpr int ID_ATOM_EDIT = 32822;
inline constexpr int ID_ATOM_NEW_CHANNEL = 32823;

// The first popup of the control's menu resource `name` (MENU_ITEM, MENU_CHANNEL); false, and
// no items, for a name that is none of them.
bool LoadAtomMenuResource(std::string_view name, AtomMenu& menu);

// Shows the menu at the screen point (x, y) over `owner` and sends the chosen command to the
// owner. The control's window layer installs it; without one no menu shows.
using AtomMenuTracker = std::function<void(const AtomMenu& menu, int x, int y, QWidget* owner)>;
Service<AtomMenuTracker>& atom_menu_tracker();
