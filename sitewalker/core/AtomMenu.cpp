/*
 * Builds the two resource menus as plain data and holds the process-wide service through which a
 * menu is shown. The small helpers make the entries that are not commands, and menu_command from
 * the header makes the rest.
 */
#include "AtomMenu.h"

namespace {

AtomMenuItem separator()
{
    AtomMenuItem item;
    item.separator = true;
    return item;
}

// The id stays 0; filled `sub_items` are what mark the entry as a sub-menu.
AtomMenuItem sub_menu(const char* text, AtomMenu items)
{
    AtomMenuItem item;
    item.text = text;
    item.sub_items = std::move(items);
    return item;
}

} // namespace

bool LoadAtomMenuResource(std::string_view name, AtomMenu& menu)
{
    // Cleared first, so an unknown name returns false with no old items left behind.
    menu.clear();
    if (name == "MENU_ITEM") {
        menu = {menu_command(ID_ATOM_EDIT_ITEM, "Edit Item"),
                menu_command(ID_ATOM_DUPLICATE_ITEM, "Duplicate Item")};
        return true;
    }
    if (name == "MENU_CHANNEL") {
        menu = {
            menu_command(ID_ATOM_EDIT_CHANNEL, "Edit Channel"),
            menu_command(ID_ATOM_ROLE_DEFINITION, "Role Definition"),
            menu_command(ID_ATOM_ADD_CHANNEL, "New Channel"),
            separator(),
            sub_menu("New Item", {menu_command(32809, "Question"),
                                  menu_command(32810, "Question - Single Line"),
                                  menu_command(32811, "Alert"), menu_command(32815, "News"),
                                  menu_command(32816, "Links"), menu_command(32818, "Vistlet")}),
            separator(),
            sub_menu("Import Item", {menu_command(ID_ATOM_IMPORT_ITEM, "Vistlet")})};
        return true;
    }
    return false;
}

Service<AtomMenuTracker>& atom_menu_tracker()
{
    // Made on the first call, so it is ready even for code that runs during static initialisation.
    static Service<AtomMenuTracker> service;
    return service;
}
