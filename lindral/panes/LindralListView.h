#pragma once

#include <model/bus/sPublisher.h>

#include <kesto/sKey.h>

#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

class LindralListItem;
class sElement;
class sType;

// The list pane: the members of one element as rows, one column per "column" member of its
// "list_view" settings (title "description", width "width", the value of the key "field"). There
// is one; the child frame creates it in row 1 of its inner splitter.
class LindralListView : public QTreeWidget, public sPublisher
{
    Q_OBJECT

public:
    // One column of the pane: what it shows and how its rows sort.
    struct ColumnInfo
    {
        int width = -1; // pixels; -1: automatic
        int kind = 1;   // a LindralListItem::Kind
        std::string key; // the field name, or the user-defined attribute's name
        bool value_is_string_id = false;
        bool ascending = false;
        bool sorted = false;
        bool user_defined = false;
    };

    explicit LindralListView(QWidget* parent = nullptr);
    ~LindralListView() override;

    // The active frame's list pane (null without one); outside the frames, the one made last.
    static LindralListView* get_instance();

    // Shows `object` (not owned) with 16-pixel images and the columns of `settings` (not owned),
    // then fills the rows.
    void initialize(sElement* settings, sElement* object);
    // Refills the rows from the element shown.
    void refresh();
    sElement* get_object() const { return object; }
    // The row a list item shows (not owned); null for none.
    static LindralListItem* row_of(const QTreeWidgetItem* item);

    // Publishes "create_shortcut_event" whose one member is the activation event of the selected
    // row's object.
    void OnCreateShortcut();
    // Runs command `id`; false for an id that is not one of this view's.
    bool OnCommand(int id);

    // The column a layout's "column" element describes, with its heading; `metamodel` (not
    // owned, may be null) holds the field definitions.
    static ColumnInfo make_column(const sElement& column, const sElement* metamodel,
                                  QString* heading);
    // The width a column is inserted with: its own, or for an automatic one half as much again
    // as its heading needs.
    int insert_width(const ColumnInfo& column, const QString& heading) const;
    // The layout for elements of `type` (not owned): the user's own in the active document's
    // settings first, then the built-in one; null when neither has one.
    sElement* find_layout(const sType& type) const;

private:
    void on_header_menu(const QPoint& at);

    sElement* object = nullptr; // not owned; the element shown
    std::vector<sKey> fields;   // the key each column shows
    std::unique_ptr<sElement> defaults; // the built-in layouts, read once
    std::unique_ptr<sElement> rows;     // the row holder; owns the rows
};
