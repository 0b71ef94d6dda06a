/*
 * Turns an atom's menu, nested submenus included, into a platform popup, tracks it at the given
 * point and sends the chosen id to the tree that owns the menu.
 */
#include "AtomMenuTracking.h"

#include "CTbTreeCtrl.h"

#include <platform/PopupMenu.h>

PopupMenu ToPopupMenu(const AtomMenu& menu)
{
    PopupMenu popup;
    for (const AtomMenuItem& item : menu) {
        if (item.separator)
            popup.AppendSeparator();
        else if (!item.sub_items.empty())
            popup.AppendSubMenu(item.text, ToPopupMenu(item.sub_items));
        else
            popup.AppendMenu(item.id, item.text);
    }
    return popup;
}

void TrackAtomMenu(const AtomMenu& menu, int x, int y, QWidget* owner)
{
    const int chosen = ToPopupMenu(menu).TrackPopupMenu(x, y);
    // 0 stands for no choice, so an item with id 0 would do nothing.
    if (chosen == 0)
        return;
    if (auto* tree = dynamic_cast<CTbTreeCtrl*>(owner))
        tree->OnCommand(chosen);
}

void InstallSitewalkerMenus()
{
    (void)atom_menu_tracker().install(&TrackAtomMenu);
}
