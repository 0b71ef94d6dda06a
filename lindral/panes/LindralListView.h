#pragma once

#include <model/bus/sPublisher.h>
#include <model/bus/sSubscriber.h>

#include <shell/CommandIds.h>
#include <shell/lxImageList.h>

#include <platform/Service.h>

#include <kesto/sKey.h>

#include <QIcon>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CoreObject;
class LindralListItem;
class PopupMenu;
class sElement;
class sType;

// The list pane of a workplace document: the members of the element selected in the work tree as
// rows, one column per "column" member of the layout of that element's type. It follows the
// tree's "node_selected_event"s of its own document (the one active when it was made), sorts by
// any column, keeps a dragged header order as the user's layout and runs the row commands. The
// child frame makes one below the information pane; the document view initialises it once.
//
// Ownership: the pane owns its columns, its built-in layouts and its row holder (which owns the
// rows); the shown element, the pending element and the user layouts are the document's.
class LindralListView : public QTreeWidget, public sPublisher, public sSubscriber
{
    Q_OBJECT

public:
    // One column of the pane: what it shows and how its rows sort.
    struct ColumnInfo
    {
        int width = -1;  // pixels; -1: automatic
        int kind = 1;    // a LindralListItem::Kind
        std::string key; // the field name, or the user-defined attribute's name
        bool value_is_string_id = false;
        bool ascending = false;
        bool sorted = false;
        bool user_defined = false;
    };

    // The commands only this pane offers.
    static constexpr int SortAscending = command_id::ListSortAscending;
    static constexpr int SortDescending = command_id::ListSortDescending;
    static constexpr int CustomizePropertiesPane = command_id::CustomizePropertiesPane;
    static constexpr int ToggleListPane = command_id::ToggleListPane;

    // Runs the Show Properties dialog for the pane's shown element; the default one is modal.
    // Tests replace it.
    using PropertiesDialogRunner = std::function<void(LindralListView& pane)>;
    static Service<PropertiesDialogRunner>& properties_dialog_runner();

    explicit LindralListView(QWidget* parent = nullptr);
    ~LindralListView() override;

    // The active frame's list pane (null without one); outside the frames, the one made last.
    static LindralListView* get_instance();
    // Carries the stamp of the pane's document.
    const sElement* stamp_element() const;

    // Takes the document's gct "list_view" settings (the user's layouts, not owned, may be null)
    // and shows the members of `current_object` (not owned, may be null).
    void initialize(sElement* user_layouts, sElement* current_object);
    // Shows the members of `element` (not owned); null forgets the shown element, its rows and
    // the pending element at once, whether drawing is suspended or not. While a row is being
    // activated or drawing is suspended, the element waits as the pending one.
    void show(sElement* element);
    // Refills the rows from the element shown.
    void refresh();
    // Suspends or resumes drawing; resuming shows a pending element.
    void set_redraw(bool enabled);
    bool is_redraw_enabled() const { return redraw_enabled; }
    // Sorts the rows by column `column` in the direction its column info holds and writes the
    // column into the layout as "sort_col".
    void sort_by(int column);
    // Saves the column order, then runs the Show Properties dialog.
    void customize_properties_pane();

    // The layout for elements of `type`: the user's own first, then the built-in one; null when
    // neither has one.
    sElement* get_layout(const sType& type) const;
    sElement* find_layout(const sType& type) const { return get_layout(type); }
    // Replaces the user's layout of the layout's type with `layout` (taken over) and shows the
    // shown element again with new columns. Without user layouts the layout is deleted.
    void store_layout(sElement* layout);

    sElement* get_object() const { return object; }
    sElement* get_metamodel() const { return metamodel; }
    const std::vector<ColumnInfo>& get_columns() const { return columns; }
    int get_sort_column() const { return sort_column; }
    // The row a list item shows (not owned); null for none.
    static LindralListItem* row_of(const QTreeWidgetItem* item);
    // The row of the selected list item; null when none is selected.
    LindralListItem* selected_row() const;

    // Activates the row: publishes its object's activation event, then shows what was selected
    // meanwhile, or refills the rows of a process.
    void activate_row(LindralListItem* row);
    // Publishes "create_shortcut_event" whose one member is the activation event of the selected
    // row's object.
    void OnCreateShortcut();
    // Runs command `id`; false for an id that is not one of this view's.
    bool OnCommand(int id);
    // Builds the header menu for header column `column` (-1: none, no menu), enabled as the
    // shown element allows; false when there is no menu.
    bool make_header_menu(int column, PopupMenu& menu);

    void process(sEvent& event) override;

    // The column a layout's "column" element describes, with its heading; `metamodel` (not
    // owned, may be null) holds the field definitions.
    static ColumnInfo make_column(const sElement& column, const sElement* metamodel,
                                  QString* heading);
    // The width a column is inserted with: its own, or for an automatic one half as much again
    // as its heading needs.
    int insert_width(const ColumnInfo& column, const QString& heading) const;

    // The text and the order of the rows' cells, as the list asks for them.
    QString cell_text(const LindralListItem& row, int column) const;
    bool row_less(const LindralListItem& a, const LindralListItem& b) const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void startDrag(Qt::DropActions actions) override;

private:
    void build_columns(const sElement* layout);
    void fill_rows();
    void save_column_order();
    void on_header_menu(const QPoint& at);
    void on_header_clicked(int column);
    void on_selection_changed();
    void show_current_node_status();
    QIcon icon_for(const std::string& file, bool masked);

    sElement* user_layouts = nullptr; // not owned; the document's settings
    sElement* metamodel = nullptr;    // not owned
    std::vector<ColumnInfo> columns;
    std::unique_ptr<sElement> defaults; // the built-in layouts
    std::unique_ptr<sElement> identity; // carries the stamp of the pane's document
    std::unique_ptr<sElement> rows;     // the row holder; owns the rows
    bool initialised = false;
    int menu_column = -1;
    sElement* object = nullptr; // not owned; the element shown
    bool rebuild_columns = true;
    bool activating = false;
    sElement* pending = nullptr; // not owned; shown once activation or suspension ends
    bool redraw_enabled = true;
    int sort_column = -1;
    lxImageList images;
    int marker_index = -1;
    std::map<std::pair<int, bool>, QIcon> icons; // by image index and overlay
};
