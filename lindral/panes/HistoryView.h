#pragma once

#include <model/bus/sPublisher.h>

#include <QTreeWidget>

#include <memory>
#include <vector>

class sElement;

// The history of the information pane: the opened objects, one entry per open event, newest
// last, with the current one selected. Going back or forward opens the neighbouring entry again.
class HistoryView : public QTreeWidget, public sPublisher
{
    Q_OBJECT

public:
    explicit HistoryView(QWidget* parent = nullptr);
    ~HistoryView() override;

    // Appends an entry for an open event (the view keeps a copy) and selects it.
    void add_entry(sElement* event);
    int get_entry_count() const { return int(entries.size()); }
    // The index of the selected entry; -1 when none is selected.
    int get_selected_entry() const;

    // The list has entries and the selected one is not the first.
    bool can_go_back() const;
    // The selected entry is not the last.
    bool can_go_forward() const;
    // Under a wait cursor, select and open the previous or the next entry.
    void go_back();
    void go_forward();

    // Publishes "create_shortcut_event" whose one member is the selected entry's event.
    void OnCreateShortcut();
    // Runs command `id`; false for an id that is not one of this view's.
    bool OnCommand(int id);

private:
    // Selects the entry and publishes its event again.
    void open_entry(int index);
    void on_header_menu(const QPoint& at);

    std::vector<std::unique_ptr<sElement>> entries; // owned copies of the open events
};
