#include <panes/HistoryView.h>

#include <shell/CommandIds.h>
#include <shell/PaneHost.h>

#include <model/bus/Vocabulary.h>
#include <model/core/lxEvent.h>
#include <model/status/cWaitCursor.h>

#include <platform/PopupMenu.h>

#include <QHeaderView>

HistoryView::HistoryView(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setColumnCount(1);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { on_header_menu(at); });
}

HistoryView::~HistoryView() = default;

void HistoryView::add_entry(sElement* event)
{
    if (!event)
        return;
    std::unique_ptr<sElement> copy(lxEvent::create_from(event));
    if (!copy)
        return;
    auto* row = new QTreeWidgetItem(this);
    row->setText(0, QString::fromUtf8(copy->get_value(keys::description).get_string()));
    entries.push_back(std::move(copy));
    setCurrentItem(row);
}

int HistoryView::get_selected_entry() const
{
    return currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
}

bool HistoryView::can_go_back() const
{
    return !entries.empty() && get_selected_entry() > 0;
}

bool HistoryView::can_go_forward() const
{
    return get_selected_entry() < get_entry_count() - 1;
}

void HistoryView::go_back()
{
    cWaitCursor wait;
    if (can_go_back())
        open_entry(get_selected_entry() - 1);
}

void HistoryView::go_forward()
{
    cWaitCursor wait;
    if (can_go_forward())
        open_entry(get_selected_entry() + 1);
}

void HistoryView::OnCreateShortcut()
{
    const int index = get_selected_entry();
    if (index < 0)
        return;
    lxEvent::publish_with_member(*this, types::create_shortcut_event,
                                 std::unique_ptr<sElement>(lxEvent::create_from(entries[index].get())));
}

bool HistoryView::OnCommand(int id)
{
    switch (id) {
    case command_id::CreateShortcut:
        OnCreateShortcut();
        return true;
    case command_id::HideWorkPane:
        if (PaneHost* host = PaneHost::of(this))
            host->TogglePane(Pane::information);
        return true;
    default:
        return false;
    }
}

void HistoryView::open_entry(int index)
{
    setCurrentItem(topLevelItem(index));
    // A copy: whoever handles the event may add to the history meanwhile.
    std::unique_ptr<sElement> copy(lxEvent::create_from(entries[index].get()));
    if (auto* event = dynamic_cast<sEvent*>(copy.get()))
        publish(*event);
}

void HistoryView::on_header_menu(const QPoint& at)
{
    PopupMenu menu;
    menu.AppendMenu(command_id::HideWorkPane, "&Hide Work Pane");
    const QPoint screen = header()->mapToGlobal(at);
    OnCommand(menu.TrackPopupMenu(screen.x(), screen.y()));
}
