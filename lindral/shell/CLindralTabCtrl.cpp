/*
 * A right press opens a two-item menu, and OnCommand passes the choice to the owning pane, which
 * moves the strip.
 */
#include <shell/CLindralTabCtrl.h>

#include <shell/CommandIds.h>

#include <platform/PopupMenu.h>

#include <QMouseEvent>

CLindralTabCtrl::CLindralTabCtrl(QWidget* parent) : QTabBar(parent) {}

void CLindralTabCtrl::SetTabView(TabStripOwner* view)
{
    tab_view = view;
}

bool CLindralTabCtrl::OnCommand(int id)
{
    if (id != command_id::TabsTop && id != command_id::TabsBottom)
        return false;
    if (tab_view) {
        if (id == command_id::TabsTop)
            tab_view->set_tabs_top();
        else
            tab_view->set_tabs_bottom();
    }
    // The id counts as handled even when there is no owner to carry it out.
    return true;
}

void CLindralTabCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        OnRButtonDown(event->globalPosition().toPoint());
    QTabBar::mousePressEvent(event);
}

void CLindralTabCtrl::OnRButtonDown(const QPoint& screen_point)
{
    PopupMenu menu;
    menu.AppendMenu(command_id::TabsTop, "Tabs on &Top");
    menu.AppendMenu(command_id::TabsBottom, "Tabs on &Bottom");
    // Without an owner this is false, so the Bottom item gets the check mark.
    const bool on_top = tab_view && tab_view->has_tabs_on_top();
    menu.CheckMenuItem(command_id::TabsTop, on_top);
    menu.CheckMenuItem(command_id::TabsBottom, !on_top);
    // The result needs no test here, since OnCommand ignores an id other than its two.
    OnCommand(menu.TrackPopupMenu(screen_point.x(), screen_point.y()));
}
