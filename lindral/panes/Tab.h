#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

class Tab;
class TabView;

// The caption of a tab and the full file name of its bitmap (empty: no image).
class TabLabel
{
public:
    explicit TabLabel(const QString& text, const QString& bitmap_name = {})
        : text(text), bitmap_name(bitmap_name)
    {
    }

    const QString& get_text() const { return text; }
    void set_text(const QString& value) { text = value; }
    const QString& get_bitmap_name() const { return bitmap_name; }

private:
    QString text;
    QString bitmap_name;
};

// One tab of one tabbed pane: binds a page to its pane. The item owns its label and, until it is
// released or the page goes first, its page.
class TabItem
{
public:
    // Takes the label; binds the page to this item.
    TabItem(Tab* tab, TabLabel* label);
    // Deletes the label, then the page unless it was cleared.
    ~TabItem();
    TabItem(const TabItem&) = delete;
    TabItem& operator=(const TabItem&) = delete;

    Tab* get_tab() const { return tab; }
    TabLabel* get_label() const { return label; }
    TabView* get_view() const { return view; }
    // Set by the pane that shows the item.
    void set_view(TabView* pane) { view = pane; }
    // Forgets the page without deleting it.
    void clear_tab() { tab = nullptr; }

    // The page's Tab::show, then its Tab::set_focus.
    void show();
    void hide();
    // Asks the pane to show this item.
    void activate();
    // Sets the caption and has the pane show it in its strip.
    void rename(const QString& text);
    // Leaves the pane and deletes the item, keeping the page.
    void release();

private:
    Tab* tab;         // the page; null once released
    TabLabel* label;  // owned
    TabView* view = nullptr;
};

// A page of a tabbed pane (TabView). Each page decides how it shows, hides, moves and takes the
// focus; the base versions act on the page's own widget. A page deleted on its own (by its Qt
// parent, or because its window went) releases its item first, so the pane never deletes it
// a second time.
class Tab : public QWidget
{
    Q_OBJECT

public:
    // `name` is the caption the page gets when it is added to a pane by itself, `bitmap_name`
    // the full file name of its bitmap.
    explicit Tab(const QString& name, QWidget* parent = nullptr, const QString& bitmap_name = {});
    ~Tab() override;

    virtual void show();
    virtual void hide();
    // Moves the page under another widget.
    virtual void set_parent(QWidget* parent);
    // Places the page in the area (in its parent's coordinates) and shows it.
    virtual void set_window_pos(const QRect& area);
    virtual void set_focus();

    // The item that binds the page to its pane; null until the page is added to one.
    TabItem* get_tab_item() const { return item; }
    void set_tab_item(TabItem* value) { item = value; }
    // Brings the page to the front of its pane; nothing without an item.
    void activate_tab();
    // Changes the caption; nothing without an item.
    void rename_tab(const QString& text);

    // The caption: the item's once there is one, else the name given when made.
    QString get_name() const;
    const QString& get_bitmap_name() const { return bitmap_name; }

private:
    TabItem* item = nullptr;
    QString name;
    QString bitmap_name;
};
