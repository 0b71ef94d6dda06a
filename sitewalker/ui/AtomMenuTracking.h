#pragma once

#include <sitewalker/core/AtomMenu.h>

class PopupMenu;

// The atom menus shown through the platform's popup menus, so tests choose an item without a
// modal loop. The chosen command goes to the owner when it is an atom tree.
PopupMenu ToPopupMenu(const AtomMenu& menu);
void TrackAtomMenu(const AtomMenu& menu, int x, int y, QWidget* owner);
// Makes the atoms' menus (atom_menu_tracker) show through TrackAtomMenu.
void InstallSitewalkerMenus();
