/*
 * Builds a menu as a plain tree of items, changes items by command id, and shows the tree at a
 * point to get the chosen id back. The tree holds no Qt objects: a QMenu is filled from it for
 * each showing and dropped afterwards, so changes to the items appear the next time the menu is
 * shown. Showing goes through the tracker installed in a shared service, or through the Qt one
 * when none is installed.
 */
#include <platform/PopupMenu.h>

#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QString>

namespace {

class QtMenuTracker final : public PopupMenuTracker
{
public:
    int track(const PopupMenu& menu, int x, int y) override
    {
        QMenu popup;
        fill(popup, menu.items());
        const QAction* chosen = popup.exec(QPoint(x, y));
        // 0 means the menu was closed without a choice, so a command needs a non-zero id to be
        // told apart. The id is read while popup, which owns the action, still exists.
        return chosen ? chosen->data().toInt() : 0;
    }

private:
    static void fill(QMenu& popup, const std::vector<PopupMenu::Item>& items)
    {
        for (const PopupMenu::Item& item : items) {
            if (item.separator) {
                popup.addSeparator();
                continue;
            }
            // An item whose sub-menu has no entries does not pass here and is added as a plain
            // action below.
            if (!item.sub_items.empty()) {
                QMenu* sub = popup.addMenu(QString::fromStdString(item.text));
                sub->setEnabled(!item.grayed);
                fill(*sub, item.sub_items);
                continue;
            }
            QAction* action = popup.addAction(QString::fromStdString(item.text));
            action->setData(item.id);
            // Checkable only while checked, so an unchecked item shows no empty check box.
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
            action->setEnabled(!item.grayed);
        }
    }
};

PopupMenuTracker& current_tracker()
{
    static QtMenuTracker qt_tracker;
    // Looked up at each showing, so a tracker installed later takes effect at once.
    PopupMenuTracker* installed = popup_menu_tracker().get();
    return installed ? *installed : qt_tracker;
}

} // namespace

void PopupMenu::AppendMenu(int id, std::string text)
{
    menu_items.push_back(Item{id, std::move(text), false});
}

void PopupMenu::AppendSeparator()
{
    Item item;
    item.separator = true;
    menu_items.push_back(std::move(item));
}

void PopupMenu::AppendSubMenu(std::string text, const PopupMenu& sub)
{
    Item item;
    item.text = std::move(text);
    // A copy: items added to sub afterwards do not appear in this menu.
    item.sub_items = sub.items();
    menu_items.push_back(std::move(item));
}

namespace {

// The command item with the id among the items and their sub-menus; null when none. Id 0 names
// no command: separators and sub-menus carry it.
template <class ItemList>
auto* find_in(ItemList& items, int id)
{
    // Item* or const Item*, following the constness of the list. The expression is never
    // evaluated, so an empty list is fine, and the return of none below fixes the deduced return
    // type before the recursive call needs it.
    decltype(&items[0]) none = nullptr;
    if (id == 0)
        return none;
    // Depth first, in menu order: when two items share an id, the earlier one is found and the
    // later one is out of reach.
    for (auto& item : items) {
        if (item.id == id && !item.separator)
            return &item;
        if (auto* found = find_in(item.sub_items, id))
            return found;
    }
    return none;
}

} // namespace

bool PopupMenu::CheckMenuItem(int id, bool checked)
{
    Item* item = find_in(menu_items, id);
    if (item)
        item->checked = checked;
    return item != nullptr;
}

bool PopupMenu::EnableMenuItem(int id, bool enabled)
{
    Item* item = find_in(menu_items, id);
    if (item)
        item->grayed = !enabled;
    return item != nullptr;
}

const PopupMenu::Item* PopupMenu::find(int id) const
{
    // The pointer leads into the item list, so appending to the menu may invalidate it.
    return find_in(menu_items, id);
}

int PopupMenu::TrackPopupMenu(int x, int y) const
{
    return current_tracker().track(*this, x, y);
}

Service<PopupMenuTracker*>& popup_menu_tracker()
{
    static Service<PopupMenuTracker*> tracker;
    return tracker;
}
