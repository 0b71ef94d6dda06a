#pragma once

#include <dialogs/DialogHost.h>

#include <string>
#include <vector>

class QDialogButtonBox;
class QTabWidget;
class QTreeWidget;
class sElement;

// One page of a properties sheet: a report list of one member of the properties element, a row
// per member of the page ("label", "code", "description"). Shows nothing is there, or that the
// document is offline, when the page is first shown without rows.
class DynamicPropertyPage : public QWidget
{
    Q_OBJECT

public:
    enum { IDD = 1002 };

    DynamicPropertyPage(DialogHost& host, QWidget* parent = nullptr);

    // `page` (borrowed; it outlives the page): its "label" is the tab title.
    void set_element(sElement* page);
    const std::string& title() const { return label; }
    QTreeWidget* list() const { return rows; }
    // Fills the list; the first showing of the page does it.
    void OnInitDialog();

protected:
    void showEvent(QShowEvent* event) override;

private:
    DialogHost& host;
    QTreeWidget* rows = nullptr; // control 1156
    sElement* element = nullptr; // borrowed
    std::string label;
    bool initialised = false;
};

// A properties sheet whose pages come from the element it shows, one per member; one button,
// OK, where Cancel would stand, beside Help.
class DynamicPropertySheet : public TopicDialog
{
    Q_OBJECT

public:
    // `element` (borrowed; the event owns it).
    DynamicPropertySheet(DialogHost& host, const std::string& caption, sElement* element,
                         QWidget* parent, int selected_page = 0);

    void set_help_id(int id) { set_topic(id); }
    void add_pages();
    int DoModal();

    QTabWidget* tabs() const { return pages; }

private:
    sElement* element = nullptr; // borrowed
    QTabWidget* pages = nullptr;
    int selected = 0;
};
