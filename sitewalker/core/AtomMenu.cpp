#include "AtomMenu.h"

namespace {

AtomMenuItem command(int id, const char* text)
{
    AtomMenuItem item;
    item.id = id;
    item.text = text;
    return item;
}

AtomMenuItem separator()
{
    AtomMenuItem item;
    item.separator = true;
    return item;
}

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
    menu.clear();
    if (name == "MENU_ITEM") {
        menu = {command(32801, "Edit Item"), command(32802, "Duplicate Item")};
        return true;
    }
    if (name == "MENU_CHANNEL") {
        menu = {command(32804, "Edit Channel"),
                command(32805, "Role Definition"),
                command(32806, "New Channel"),
                separator(),
                sub_menu("New Item",
                         {command(32809, "Question"), command(32810, "Question - Single Line"),
                          command(32811, "Alert"), command(32815, "News"), command(32816, "Links"),
                          command(32818, "Vistlet")}),
                separator(),
                sub_menu("Import Item", {command(32820, "Vistlet")})};
        return true;
    }
    return false;
}

Service<AtomMenuTracker>& atom_menu_tracker()
{
    static Service<AtomMenuTracker> service;
    return service;
}
