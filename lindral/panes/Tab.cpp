/*
 * Ties a page to its item by pointers both ways, and either side may be deleted first. Each
 * destructor therefore cuts the links before it deletes the other, so neither is destroyed twice,
 * while release parts them and keeps the page.
 */
#include <panes/Tab.h>

#include <panes/TabView.h>

TabItem::TabItem(Tab* tab, TabLabel* label) : tab(tab), label(label)
{
    if (tab)
        tab->set_tab_item(this);
}

TabItem::~TabItem()
{
    delete label;
    if (Tab* page = tab) {
        tab = nullptr;
        // Without this, the page's destructor would release the item already being destroyed.
        page->set_tab_item(nullptr);
        delete page;
    }
}

void TabItem::show()
{
    if (tab) {
        tab->show();
        tab->set_focus();
    }
}

void TabItem::hide()
{
    if (tab)
        tab->hide();
}

void TabItem::activate()
{
    if (view)
        view->show_tab(this);
}

void TabItem::rename(const QString& text)
{
    label->set_text(text);
    if (view)
        view->update_caption(this);
}

void TabItem::release()
{
    if (view)
        view->remove_tab(this);
    if (tab)
        tab->set_tab_item(nullptr);
    // The destructor deletes a page it still finds, so clearing the pointer keeps it alive.
    tab = nullptr;
    delete this;
}

Tab::Tab(const QString& name, QWidget* parent, const QString& bitmap_name)
    : QWidget(parent), name(name), bitmap_name(bitmap_name)
{
}

Tab::~Tab()
{
    if (TabItem* own = item) {
        item = nullptr;
        // Cleared first, so the release below cannot reach the dying page.
        own->clear_tab();
        own->release();
    }
}

void Tab::show()
{
    QWidget::show();
}

void Tab::hide()
{
    QWidget::hide();
}

void Tab::set_parent(QWidget* parent)
{
    setParent(parent);
}

void Tab::set_window_pos(const QRect& area)
{
    setGeometry(area);
    QWidget::show();
}

void Tab::set_focus()
{
    setFocus();
}

void Tab::activate_tab()
{
    if (item)
        item->activate();
}

void Tab::rename_tab(const QString& text)
{
    if (item)
        item->rename(text);
}

QString Tab::get_name() const
{
    return item ? item->get_label()->get_text() : name;
}
