#pragma once

#include <model/bus/sPublisher.h>
#include <model/bus/sSubscriber.h>

#include <platform/Service.h>

#include <shell/CommandIds.h>
#include <shell/lxImageList.h>

#include <kesto/sString.h>

#include <QTreeWidget>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CoreObject;
class Tab;
class TabView;
class sElement;

// One row of the history: what was opened, as the opening event said it, and a copy of that
// event so that the item can be opened again.
class HistoryEntry
{
public:
    HistoryEntry(const char* bitmap_name, const char* label, int position,
                 std::unique_ptr<sElement> event);
    ~HistoryEntry();
    HistoryEntry(const HistoryEntry&) = delete;
    HistoryEntry& operator=(const HistoryEntry&) = delete;

    // The object the copy's context names in the active document, kept as the last answer;
    // null when it no longer exists.
    CoreObject* resolve_object();

    const sString& get_bitmap_name() const { return bitmap_name; }
    const sString& get_label() const { return label; }
    sElement* get_event() const { return event.get(); }
    CoreObject* get_object() const { return object; }
    int get_position() const { return position; }

private:
    sString bitmap_name;
    sString label;
    std::unique_ptr<sElement> event; // the opening event's deep copy
    CoreObject* object = nullptr;    // not owned; as last resolved
    int position;                    // the index in the entries, in the order of opening
};

// The "History" page of the information pane: the items opened in this workplace document, with
// their icon, description and time of opening, newest last unless the user sorts the list. Back
// and Forward walk the order of opening whatever the sort. Rows come from the document's
// "lx_history_event" and "open_erp_shortcut_event"; reopening a row publishes its event again
// through the pane, which does not record its own events.
class HistoryView : public QTreeWidget, public sSubscriber, public sPublisher
{
    Q_OBJECT

public:
    // The commands of the pane and its header menu.
    static constexpr int open_command = command_id::OpenTreeItem;
    static constexpr int create_shortcut_command = command_id::CreateShortcut;
    static constexpr int sort_ascending_command = command_id::HistorySortAscending;
    static constexpr int sort_descending_command = command_id::HistorySortDescending;
    static constexpr int clear_all_command = command_id::HistoryClearAll;
    static constexpr int hide_work_pane_command = command_id::HistoryHideWorkPane;
    // The header's menu.
    static constexpr int header_menu = 1122;

    // Stamped with the document active now: the pane records that document's openings only.
    explicit HistoryView(QWidget* parent = nullptr);
    ~HistoryView() override;

    // The last history pane made; null once it is gone.
    static HistoryView* get_instance();
    // The time of an opening; the system clock unless replaced (tests fix it).
    static Service<std::function<std::time_t()>>& clock();

    // Adds the "History" page holding this list to the pane.
    void add_to_pane(TabView* pane);
    Tab* get_page() const { return page; }

    // Adds a row for an opening event (the pane keeps a copy), selected, placed by the sort in
    // force. The checks of the document and publisher are process()'s.
    void add_entry(sElement* event);
    int get_entry_count() const { return int(entries.size()); }
    HistoryEntry* get_entry(int index) const;
    // The index (in the order of opening) of the first selected row's entry; -1 when none.
    int get_selected_entry() const;
    // The entry of the list row; null for a row out of range.
    HistoryEntry* entry_of_row(int row) const;

    // An entry is selected and it is not the first opened.
    bool can_go_back() const;
    // An entry is selected and it is not the last opened.
    bool can_go_forward() const;
    // Under a wait cursor, select and open the entry opened before or after the selected one.
    void go_back();
    void go_forward();

    int get_sort_column() const { return sort_column; }
    int get_sort_order(int column) const { return sort_orders[column]; }
    // As a click on the column's heading: the current sort column flips its order, another one
    // sorts by its remembered order.
    void click_column(int column);

    // Publishes "create_shortcut_event" with the selected object's activation event as member;
    // nothing without a selected row whose object still exists.
    void OnCreateShortcut();
    // Runs command `id`; false for an id that is not one of this view's.
    bool OnCommand(int id);
    // Opens the selected row as a double click does (message 1312 when its object is gone).
    void open_selected_checked(bool erp_shortcuts_open);

    void process(sEvent& event) override;

protected:
    sEvent* create_event(const sType& type) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions actions) override;

private:
    // Publishes a deep copy of the entry's event.
    void open_entry(HistoryEntry* entry);
    void sort_list(int column, int order);
    void select_row(int row);
    int row_of(const HistoryEntry* entry) const;
    void on_header_menu(const QPoint& at);
    void clear_all();
    void show_row_menu(int row, const QPoint& screen);

    std::vector<std::unique_ptr<HistoryEntry>> entries; // in the order of opening
    std::unique_ptr<sElement> stamp;                    // the document of this pane
    lxImageList images;
    Tab* page = nullptr;            // not owned: the pane's page holding the list
    int sort_column = 2;            // 0 icon, 1 description, 2 time
    int sort_orders[3] = {0, 0, 0}; // 0 ascending, 1 descending
    int selected_index = -1;        // the row last known selected
    int menu_column = -1;           // the heading under the last right-click; -1 before any
};
