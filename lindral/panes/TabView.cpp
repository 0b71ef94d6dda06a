/*
 * Keeps a list of tab items and the Qt tab strip in step, index for index, and shows one page at a
 * time. A user's click arrives as the strip's currentChanged and goes to select_tab, which hides
 * the other pages and hands the chosen one to show_item. Changes the pane itself makes to the
 * strip run under a signal blocker, so they do not come back through that connection. The current
 * page is read from the strip's selection, so the selection has to be set before the layout or the
 * caption is worked out.
 */
#include <panes/TabView.h>

#include <model/core/Attributes.h>
#include <panes/Tab.h>

#include <model/bus/Vocabulary.h>
#include <model/core/lxEvent.h>

#include <kesto/sKey.h>

#include <QResizeEvent>
#include <QSignalBlocker>

namespace {

const QColor bitmap_mask(192, 192, 192);

} // namespace

TabView::TabView(QWidget* parent) : QWidget(parent), strip(new CLindralTabCtrl(this))
{
    strip->setObjectName(QStringLiteral("tab_strip_12"));
    strip->SetTabView(this);
    CreateAppFont(font, 16, false, false, "Arial");
    strip->setFont(font.GetFont());
    images.Create(16, 16, ImageListColorDdb | ImageListMask, 0, 10);
    connect(strip, &QTabBar::currentChanged, this, [this](int) { select_tab(-1); });
}

TabView::~TabView()
{
    strip->SetTabView(nullptr);
    while (!items.empty()) {
        // The item leaves the list before it is detached and deleted, so nothing that runs during
        // its destruction can find it here.
        TabItem* item = items.back();
        items.pop_back();
        item->set_view(nullptr);
        delete item;
    }
}

void TabView::add_tab(TabItem* item)
{
    items.push_back(item);
    item->set_view(this);
    QIcon icon;
    const QString& bitmap = item->get_label()->get_bitmap_name();
    if (!bitmap.isEmpty()) {
        const int image = images.GetImageIndex(bitmap.toStdString(), bitmap_mask);
        if (image >= 0)
            icon = QIcon(QPixmap::fromImage(images.GetImage(image)));
    }
    {
        // The first tab added to an empty strip becomes current at once; without the blocker,
        // select_tab would run before the page below is moved under the pane.
        const QSignalBlocker quiet(strip);
        strip->addTab(icon, item->get_label()->get_text());
    }
    if (Tab* page = item->get_tab()) {
        page->set_parent(this);
        page->hide();
    }
    select_tab(0);
}

int TabView::add_tab(Tab* tab)
{
    add_tab(new TabItem(tab, new TabLabel(tab->get_name(), tab->get_bitmap_name())));
    return get_tab_count() - 1;
}

void TabView::remove_tab(TabItem* item)
{
    // An item the pane does not hold gives -1 and changes nothing. The index is taken before the
    // erase because the strip's tab is removed by the same number.
    const int index = index_of(item);
    if (index < 0)
        return;
    items.erase(items.begin() + index);
    item->set_view(nullptr);
    if (index < strip->count()) {
        const QSignalBlocker quiet(strip);
        strip->removeTab(index);
    }
}

void TabView::select_tab(int index)
{
    // With an empty strip currentIndex is -1 as well, so the loop below matches nothing.
    if (index < 0)
        index = strip->currentIndex();
    for (int i = 0; i < get_tab_count(); ++i)
        if (i == index)
            show_item(i);
        else
            items[i]->hide();
}

int TabView::show_tab(const TabItem* item)
{
    // An item that is not in the pane matches nothing and fails the index_of test, so the pages
    // stay as they are.
    for (int i = 0; i < get_tab_count(); ++i)
        if (items[i] == item)
            show_item(i);
        else if (item && index_of(item) >= 0)
            items[i]->hide();
    return get_tab_count() - 1;
}

void TabView::show_item(int index)
{
    items[index]->show();
    {
        const QSignalBlocker quiet(strip);
        strip->setCurrentIndex(index);
    }
    // Runs after setCurrentIndex, because the page it places is the strip's current one.
    lay_out();
    lxEvent event(types::activate_tab);
    const std::string caption =
        current_item() ? current_item()->get_label()->get_text().toStdString() : std::string();
    set_attribute(&event, keys::activate_tab_name, caption);
    publish(event);
}

TabItem* TabView::current_item() const
{
    return get_item(strip->currentIndex());
}

void TabView::update_caption(const TabItem* item)
{
    const int index = index_of(item);
    if (index >= 0 && index < strip->count())
        strip->setTabText(index, item->get_label()->get_text());
}

void TabView::set_tabs_top()
{
    strip->setShape(QTabBar::RoundedNorth);
    tabs_on_top = true;
    lay_out();
}

void TabView::set_tabs_bottom()
{
    strip->setShape(QTabBar::RoundedSouth);
    tabs_on_top = false;
    lay_out();
}

TabItem* TabView::get_item(int index) const
{
    return index >= 0 && index < get_tab_count() ? items[index] : nullptr;
}

Tab* TabView::get_tab(int index) const
{
    TabItem* item = get_item(index);
    return item ? item->get_tab() : nullptr;
}

Tab* TabView::get_current_tab() const
{
    TabItem* item = current_item();
    return item ? item->get_tab() : nullptr;
}

void TabView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    lay_out();
}

void TabView::lay_out()
{
    const int strip_height = strip->sizeHint().height();
    // With a height of 300 and a strip of 24 the page gets 276; it starts at 24 below a top strip,
    // or at 0 with the strip at 276. A pane lower than its strip gives the page height 0, not a
    // negative one.
    const int page_height = qMax(0, height() - strip_height);
    strip->setGeometry(0, tabs_on_top ? 0 : page_height, width(), strip_height);
    if (Tab* page = get_current_tab())
        page->set_window_pos(QRect(0, tabs_on_top ? strip_height : 0, width(), page_height));
}

int TabView::index_of(const TabItem* item) const
{
    for (int i = 0; i < get_tab_count(); ++i)
        if (items[i] == item)
            return i;
    return -1;
}
