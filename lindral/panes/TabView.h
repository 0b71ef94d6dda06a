#pragma once

#include <shell/CLindralTabCtrl.h>

#include <QWidget>

#include <vector>

class Tab;
struct TabItem;

// A tabbed pane: a tab strip (CLindralTabCtrl) on top or at the bottom and one page per tab, of
// which only the selected one shows. The navigation and information panes are tabbed panes.
class TabView : public QWidget, public TabStripOwner
{
    Q_OBJECT

public:
    explicit TabView(QWidget* parent = nullptr);
    ~TabView() override;

    // Appends the page (the view takes it as its child) and its tab; returns its index.
    int add_tab(Tab* tab);
    // Shows the tab with the index and hides every other; a negative index means the strip's
    // current selection.
    void select_tab(int index);
    // Makes the tab of the item the visible one and hides the pages of all others; returns the
    // number of tabs minus one.
    int show_tab(const TabItem* item);

    bool has_tabs_on_top() const override { return tabs_on_top; }
    // Move the strip to the top or the bottom and lay the current page out again.
    void set_tabs_top() override;
    void set_tabs_bottom() override;

    int get_tab_count() const { return int(tabs.size()); }
    Tab* get_tab(int index) const;
    // The visible tab; null before one was selected.
    Tab* get_current_tab() const;
    CLindralTabCtrl* get_tab_ctrl() const { return strip; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Puts the strip on its side and the current page in the rest.
    void lay_out();

    CLindralTabCtrl* strip; // Qt child
    std::vector<Tab*> tabs; // Qt children, in strip order
    int current = -1;       // index of the visible page
    bool tabs_on_top = true;
};
