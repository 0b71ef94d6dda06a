/*
 * Turns a flat table of menu paths into a nested Qt menu bar. build_main_menu walks the rows in
 * order, split_menu_path cuts each path into menu titles, item text and shortcut, and make_menu
 * finds or creates the chain of menus the row goes into. Menus are matched by their exact title,
 * ampersand included, so rows that spell a title alike share one menu, and a new spelling starts
 * another. A menu's place is set by the first row that names it. find_menu makes the same walk
 * without creating anything.
 */
#include <app/MainMenu.h>

#include <shell/CommandIds.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

#include <iterator>

using namespace command_id;

namespace {

// The menu bar as its rows, in order: a command's menu path with its key, and a separator (0).
const MainMenuRow menu_rows[] = {
    {FileNew, "&File/&New...\tCtrl+N"},
    {FileOpen, "&File/&Open...\tCtrl+O"},
    {FileClose, "&File/&Close"},
    {FileSave, "&File/&Save\tCtrl+S"},
    {FileSaveAs, "&File/Save &As..."},
    {0, "&File"},
    {FilePrint, "&File/&Print Business Process...\tCtrl+P"},
    {FilePrintPreview, "&File/Print Pre&view..."},
    {0, "&File"},
    {DocumentProperties, "&File/Propert&ies"},
    {0, "&File"},
    {FileMruFile1, "&File/"},
    {FileMruFile2, "&File/"},
    {FileMruFile3, "&File/"},
    {FileMruFile4, "&File/"},
    {0, "&File"},
    {AppExit, "&File/E&xit\tCtrl+Q"},
    {EditCopy, "&Edit/&Copy Business Process\tCtrl+C"},
    {ViewShortcutBar, "&View/Shortcut &Bar"},
    {HideNavigationPane, "&View/&Navigation Pane"},
    {HideWorkPane, "&View/&Work Pane"},
    {HidePropertiesPane, "&View/Pr&operties Pane"},
    {0, "&View"},
    {TabWork, "&View/T&abs/&Work Tab \tALT+1"},
    {TabPullAndLink, "&View/T&abs/&Pull-and-Link Tab \tALT+2"},
    {TabProcess, "&View/T&abs/&Process  Tab \tALT+3"},
    {TabInformation, "&View/T&abs/&Information Tab \tALT+4"},
    {TabHistory, "&View/T&abs/&History Tab  \tALT+5"},
    {RefreshAll, "&View/&Refresh/&All \tF5"},
    {RefreshErp, "&View/&Refresh/Tevo&ERP"},
    {RefreshProcessBrowser, "&View/&Refresh/Tevo &Process Browser"},
    {ViewStandardBar, "&View/&Toolbars and Status Bar/&Standard"},
    {ViewWorklistBar, "&View/&Toolbars and Status Bar/&Worklist Browser"},
    {ViewRunProgramBar, "&View/&Toolbars and Status Bar/&Run Program"},
    {ViewStatusBar, "&View/&Toolbars and Status Bar/Status &Bar"},
    {0, "&View"},
    // The release submenus take the place of these two (the child frame's UpdateTreeMenus).
    {FilterHelp, "&View/Tre&e/&Help"},
    {ExpandAll, "&View/Selected Tree &Item/E&xpand All"},
    {CollapseAll, "&View/Selected Tree &Item/&Collapse All"},
    {ItemProperties, "&View/Selected Tree &Item/&Properties"},
    {ItemRoles, "&View/Selected Tree &Item/&Role(s)"},
    {ProcessHelp, "&View/Active Business &Process/&Help"},
    {0, "&View"},
    {CustomizePropertiesPane, "&View/&Customize Properties Pane..."},
    {GoBack, "&Go/&Back"},
    {GoForward, "&Go/&Forward"},
    {OpenTreeItem, "&Go/&Open Tree Item"},
    {FindFromHere, "&Tools/&Find...\tF3"},
    {ChangeCompany, "&Tools/&Change Company..."},
    {ToolsRunProgram, "&Tools/&Run Program..."},
    {0, "&Tools"},
    {ToolsOptions, "&Tools/&Options..."},
    {WindowNext, "&Window/&Next"},
    {WindowPrevious, "&Window/&Previous"},
    {HelpContents, "&Help/&Contents"},
    {HelpIndex, "&Help/&Index"},
    {ContextHelp, "&Help/What's &This?\tShift+F1"},
    {0, "&Help"},
    {About, "&Help/&About Lindral..."},
};

} // namespace

const std::vector<MainMenuRow>& main_menu_rows()
{
    static const std::vector<MainMenuRow> rows(std::begin(menu_rows), std::end(menu_rows));
    return rows;
}

MainMenuPath split_menu_path(const char* path)
{
    MainMenuPath split;
    QString text = QString::fromUtf8(path);
    // The shortcut is cut off before the split at "/", so that the last part holds the item text
    // alone.
    const qsizetype tab = text.indexOf('\t');
    if (tab >= 0) {
        split.keys =
            QKeySequence::fromString(text.mid(tab + 1).trimmed(), QKeySequence::PortableText);
        if (split.keys.isEmpty()) // "ALT+1": the modifiers in capitals
            split.keys = QKeySequence(text.mid(tab + 1).trimmed().toLower());
        text = text.left(tab);
    }
    // "&View/&Refresh/&All " gives the menus "&View" and "&Refresh" and the item "&All". Empty
    // parts are kept, so "&File/" gives the menu "&File" and an empty item, while "&File" alone
    // gives no menus and the item "&File".
    QStringList parts = text.split('/');
    split.item = parts.takeLast().trimmed();
    for (const QString& part : parts)
        split.menus.push_back(part);
    return split;
}

void build_main_menu(QMenuBar& bar, const MainMenuAdd& add)
{
    for (const MainMenuRow& row : main_menu_rows()) {
        const MainMenuPath path = split_menu_path(row.path);
        if (row.id == 0) {
            // A separator's path names menus only, so the split has put its last menu into `item`.
            // It goes back on the end: "&View" becomes the one-title path to the View menu.
            std::vector<QString> menus = path.menus;
            menus.push_back(path.item);
            make_menu(bar, menus)->addSeparator();
        } else {
            add(make_menu(bar, path.menus), row.id, path.item, path.keys);
        }
    }
}

namespace {

// A submenu appears among its parent's actions as an action that carries the menu and its title.
// Plain items with the same text are passed over, and the first match wins.
QMenu* child_menu(const QList<QAction*>& actions, const QString& title)
{
    for (QAction* action : actions)
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

} // namespace

// An empty path gives null too, since the walk never leaves the bar.
QMenu* find_menu(QMenuBar& bar, const std::vector<QString>& menus)
{
    QMenu* menu = nullptr;
    for (const QString& title : menus) {
        menu = child_menu(menu ? menu->actions() : bar.actions(), title);
        if (!menu)
            return nullptr;
    }
    return menu;
}

// Null only for an empty path. build_main_menu uses the result unchecked, so each item row needs
// at least one menu before its item text.
QMenu* make_menu(QMenuBar& bar, const std::vector<QString>& menus)
{
    QMenu* menu = nullptr;
    for (const QString& title : menus) {
        // The first title is looked up in the bar, each later one in the menu just reached. A
        // missing menu is appended at the end, which is why the order of the rows is the order on
        // screen.
        QMenu* next = child_menu(menu ? menu->actions() : bar.actions(), title);
        if (!next)
            next = menu ? menu->addMenu(title) : bar.addMenu(title);
        menu = next;
    }
    return menu;
}
