#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>
#include <vector>

class QMenu;
class QMenuBar;
class QAction;

// The main window's menu bar as data: one row per item, in menu order. A row's path is the
// texts of its menus and of the item joined by "/", the item's accelerator after a tab
// ("&File/Print Pre&view...", "&View/&Refresh/&All \tF5"). A row with id 0 is a separator at
// the end of the menu its path names; the recent-file rows have no item text (the list fills
// it). Which command is enabled or checked is its command target's update rule: the child
// frame's, the main frame's, the application's.
struct MainMenuRow
{
    int id;
    const char* path;
};
const std::vector<MainMenuRow>& main_menu_rows();

// A row's path split into its menus and its item, and its accelerator.
struct MainMenuPath
{
    std::vector<QString> menus;
    QString item;
    QKeySequence keys;
};
MainMenuPath split_menu_path(const char* path);

// Builds the rows into `bar`: each menu made on first use, each item made by `add` (which gives
// it its id, keys and routing) in the menu it belongs to.
using MainMenuAdd =
    std::function<QAction*(QMenu* menu, int id, const QString& text, const QKeySequence& keys)>;
void build_main_menu(QMenuBar& bar, const MainMenuAdd& add);

// The menu of `bar` at the path of menu texts; null when there is none.
QMenu* find_menu(QMenuBar& bar, const std::vector<QString>& menus);
// The submenu of `bar` at the path, made where missing.
QMenu* make_menu(QMenuBar& bar, const std::vector<QString>& menus);
