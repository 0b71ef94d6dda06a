#pragma once

#include <QString>
#include <QWidget>

class Tab;

// The entry of a tab in its tabbed pane's strip: its name and its page.
struct TabItem
{
    QString name;
    Tab* tab = nullptr; // not owned; the page
};

// A page of a tabbed pane (TabView). The pane owns it as a Qt child.
class Tab : public QWidget
{
    Q_OBJECT

public:
    // `name` is the tab's name, shown in the strip.
    explicit Tab(const QString& name, QWidget* parent = nullptr);

    // The tab's entry, as TabView::show_tab expects it.
    const TabItem* get_tab_item() const { return &item; }
    const QString& get_name() const { return item.name; }

private:
    TabItem item;
};
