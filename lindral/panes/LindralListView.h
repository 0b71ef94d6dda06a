#pragma once

#include <model/bus/sPublisher.h>

#include <kesto/sKey.h>

#include <QTreeWidget>

#include <vector>

class LindralListItem;
class sElement;

// The list pane: the members of one element as rows, one column per "column" member of its
// "list_view" settings (title "description", width "width", the value of the key "field"). There
// is one; the child frame creates it in row 1 of its inner splitter.
class LindralListView : public QTreeWidget, public sPublisher
{
    Q_OBJECT

public:
    explicit LindralListView(QWidget* parent = nullptr);
    ~LindralListView() override;

    // The one list pane; null while there is none.
    static LindralListView* get_instance();

    // Shows `object` (not owned) with 16-pixel images and the columns of `settings` (not owned),
    // then fills the rows.
    void initialize(sElement* settings, sElement* object);
    // Refills the rows from the element shown.
    void refresh();
    sElement* get_object() const { return object; }

    // Publishes "create_shortcut_event" whose one member is the activation event of the selected
    // row's object.
    void OnCreateShortcut();
    // Runs command `id`; false for an id that is not one of this view's.
    bool OnCommand(int id);

private:
    void on_header_menu(const QPoint& at);

    sElement* object = nullptr; // not owned; the element shown
    std::vector<sKey> fields;   // the key each column shows
};
