#pragma once

#include <QTabBar>

class QMouseEvent;

// What the tab control asks of the tabbed pane that owns it. The tabbed pane (TabView)
// implements it and hands itself to CLindralTabCtrl::SetTabView after creating the control.
class TabStripOwner
{
public:
    // True when the tab strip is at the top; no side effect.
    virtual bool has_tabs_on_top() const = 0;
    // Move the tab strip to the top or the bottom and lay the current page out again.
    virtual void set_tabs_top() = 0;
    virtual void set_tabs_bottom() = 0;

protected:
    ~TabStripOwner() = default;
};

// The tab strip of the tabbed panes. A right click offers "Tabs on Top" and "Tabs on Bottom",
// with the strip's current position checked, and moves the strip through the owning pane.
class CLindralTabCtrl : public QTabBar
{
    Q_OBJECT

public:
    // The commands of its menu.

    explicit CLindralTabCtrl(QWidget* parent = nullptr);

    // The pane that owns the control (not owned; null for none). Without one the menu still
    // shows, and its commands do nothing.
    void SetTabView(TabStripOwner* view);

    // Runs command `id` of the menu; false for an id that is not one of them.
    bool OnCommand(int id);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Shows the menu at the screen point of the click and runs the chosen command.
    void OnRButtonDown(const QPoint& screen_point);

    TabStripOwner* tab_view = nullptr; // not owned; the pane owns this control
};
