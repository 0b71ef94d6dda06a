#pragma once

#include <shell/CFont.h>
#include <shell/CLindralTabCtrl.h>
#include <shell/lxImageList.h>

#include <model/bus/sPublisher.h>

#include <QWidget>

#include <vector>

class Tab;
class TabItem;

// A tabbed pane: a tab strip (CLindralTabCtrl) on top or at the bottom and one page per tab, of
// which only the selected one shows. The navigation and information panes are tabbed panes.
// Showing a page publishes "activate_tab" ("activate_tab_name": the caption of the page now
// shown), stamped with the active document, through the pane.
//
// The pane owns its items, and each item its page unless released; the items still held when
// the pane goes are deleted from the last to the first. Pages are the pane's Qt children (a tab
// bar holds no children of its own).
class TabView : public QWidget, public TabStripOwner, public sPublisher
{
    Q_OBJECT

public:
    explicit TabView(QWidget* parent = nullptr);
    ~TabView() override;

    // Appends the item (the pane takes it) and its tab, with the label's bitmap as its image,
    // moves the page under the pane and selects tab 0.
    void add_tab(TabItem* item);
    // The same for a page by itself: its item gets the page's name and bitmap. Returns the
    // page's index.
    int add_tab(Tab* tab);
    // Takes the item out of the pane and its strip, without deleting it.
    void remove_tab(TabItem* item);
    // Shows the tab with the index and hides every other; a negative index means the strip's
    // current selection. An index at or beyond the count hides every page and publishes nothing.
    void select_tab(int index);
    // Shows the tab of the item and hides all others; returns the number of tabs minus one.
    int show_tab(const TabItem* item);
    // The item of the strip's current selection; null when there is none.
    TabItem* current_item() const;
    // Puts the item's caption in the strip.
    void update_caption(const TabItem* item);

    bool has_tabs_on_top() const override { return tabs_on_top; }
    // Move the strip to the top or the bottom and lay the current page out again.
    void set_tabs_top() override;
    void set_tabs_bottom() override;

    int get_tab_count() const { return int(items.size()); }
    TabItem* get_item(int index) const;
    // The page of tab `index`; null out of range or once released.
    Tab* get_tab(int index) const;
    // The page of the strip's current selection; null when there is none.
    Tab* get_current_tab() const;
    CLindralTabCtrl* get_tab_ctrl() const { return strip; }
    lxImageList& get_image_list() { return images; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shows page i, selects it in the strip, places the current page and publishes.
    void show_item(int index);
    // Puts the strip on its side and the current page in the rest.
    void lay_out();
    int index_of(const TabItem* item) const;

    CLindralTabCtrl* strip; // Qt child
    lxImageList images;
    CFont font;
    std::vector<TabItem*> items; // owned, in strip order
    bool tabs_on_top = true;
};
