#include <panes/TabView.h>

#include <panes/Tab.h>

#include <QResizeEvent>
#include <QSignalBlocker>

TabView::TabView(QWidget* parent) : QWidget(parent), strip(new CLindralTabCtrl(this))
{
    strip->SetTabView(this);
    connect(strip, &QTabBar::currentChanged, this, [this](int) { select_tab(-1); });
}

TabView::~TabView()
{
    strip->SetTabView(nullptr);
}

int TabView::add_tab(Tab* tab)
{
    tab->setParent(this);
    tab->hide();
    tabs.push_back(tab);
    {
        const QSignalBlocker quiet(strip);
        strip->addTab(tab->get_name());
    }
    return int(tabs.size()) - 1;
}

void TabView::select_tab(int index)
{
    if (index < 0)
        index = strip->currentIndex();
    if (index < 0 || index >= get_tab_count())
        return;
    current = index;
    {
        const QSignalBlocker quiet(strip);
        strip->setCurrentIndex(index);
    }
    for (int i = 0; i < get_tab_count(); ++i)
        if (i != index)
            tabs[i]->hide();
    lay_out();
    tabs[index]->show();
}

int TabView::show_tab(const TabItem* item)
{
    for (int i = 0; item && i < get_tab_count(); ++i)
        if (tabs[i]->get_tab_item() == item) {
            select_tab(i);
            break;
        }
    return get_tab_count() - 1;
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

Tab* TabView::get_tab(int index) const
{
    return index >= 0 && index < get_tab_count() ? tabs[index] : nullptr;
}

Tab* TabView::get_current_tab() const
{
    return get_tab(current);
}

void TabView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    lay_out();
}

void TabView::lay_out()
{
    const int strip_height = strip->sizeHint().height();
    const int page_height = qMax(0, height() - strip_height);
    strip->setGeometry(0, tabs_on_top ? 0 : page_height, width(), strip_height);
    if (Tab* page = get_current_tab())
        page->setGeometry(0, tabs_on_top ? strip_height : 0, width(), page_height);
}
