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
        for (const PopupMenu::Item& item : menu.items()) {
            QAction* action = popup.addAction(QString::fromStdString(item.text));
            action->setData(item.id);
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
        }
        const QAction* chosen = popup.exec(QPoint(x, y));
        return chosen ? chosen->data().toInt() : 0;
    }
};

PopupMenuTracker& current_tracker()
{
    static QtMenuTracker qt_tracker;
    PopupMenuTracker* installed = popup_menu_tracker().get();
    return installed ? *installed : qt_tracker;
}

} // namespace

void PopupMenu::AppendMenu(int id, std::string text)
{
    menu_items.push_back(Item{id, std::move(text), false});
}

bool PopupMenu::CheckMenuItem(int id, bool checked)
{
    for (Item& item : menu_items) {
        if (item.id == id) {
            item.checked = checked;
            return true;
        }
    }
    return false;
}

const PopupMenu::Item* PopupMenu::find(int id) const
{
    for (const Item& item : menu_items)
        if (item.id == id)
            return &item;
    return nullptr;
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
