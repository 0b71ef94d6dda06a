/*
 * Records opening events as list rows and publishes them again on request. process filters by
 * document stamp and publisher, then add_entry keeps a copy of the event in `entries` and adds a
 * row whose entry_role data points to that entry. `entries` stays in the order of opening while
 * the rows may be sorted, so navigation works with entry positions and turns them into rows
 * through row_of. Rows and entries have to be added and cleared together, because positions serve
 * as indexes and rows hold plain pointers.
 */
#include <model/core/Attributes.h>
#include <panes/HistoryView.h>
#include <panes/MenuFacts.h>
#include <panes/SortOrder.h>

#include <panes/Tab.h>
#include <panes/TabView.h>

#include <shell/CLindralMenu.h>
#include <shell/CommandIds.h>
#include <shell/PaneHost.h>
#include <shell/servers/DragDrop.h>

#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/core/CoreObject.h>
#include <model/core/DocumentStamper.h>
#include <model/core/lxEvent.h>
#include <model/nodes/lxRefresher.h>
#include <model/places/lxPlace.h>
#include <model/status/cWaitCursor.h>
#include <model/text/ResText.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>
#include <model/text/lxFileName.h>

#include <platform/PopupMenu.h>
#include <platform/Prompt.h>

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

HistoryView* instance = nullptr; // not owned; the last pane made

constexpr int small_icon = 1;
constexpr int entry_role = Qt::UserRole;


// The time of an opening as the list shows it: "%B %d, %Y  %H:%M" in the C locale, so month
// names do not follow the user's language settings.
std::string time_text(std::time_t when)
{
    static const char* const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    std::tm local{};
    localtime_r(&when, &local);
    char text[64];
    // tm_mon counts from 0 and tm_year from 1900: month 2, day 5, year 124 at 9:07 gives "March
    // 05, 2024  09:07".
    std::snprintf(text, sizeof text, "%s %02d, %04d  %02d:%02d", months[local.tm_mon % 12],
                  local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min);
    return text;
}

void inform_gone()
{
    static_cast<void>(Prompt::Message("", cResString(string_ids::TreeItemGone).get_text(),
                                      Prompt::Icon::information)
                          .DoModal());
}

bool is_erp_shortcut(const sElement* event)
{
    return event && event->is_of_type(types::open_erp_shortcut_event);
}

// Compares two keys for the order o: ascending for 0, descending for 1.
template <class Key> int compare_keys(const Key& a, const Key& b, int order)
{
    if (a == b)
        return 0;
    // A negative result puts a first: positions 3 and 5 give -1 in order 0 and 1 in order 1.
    if (a < b)
        return order == 1 ? 1 : -1;
    return order == 1 ? -1 : 1;
}

std::unique_ptr<sElement> activation_event_of(CoreObject* object)
{
    // `made` keeps ownership during the type check, so an object that is not an sElement is
    // deleted on return. release comes after the check and passes ownership to the result.
    std::unique_ptr<sAttributes> made(object->make_activation_event());
    if (!dynamic_cast<sElement*>(made.get()))
        return nullptr;
    return std::unique_ptr<sElement>(static_cast<sElement*>(made.release()));
}

// The page that holds the list in its pane: showing it focuses the list.
class HistoryPage : public Tab
{
public:
    HistoryPage(HistoryView* list, const QString& name, const QString& bitmap)
        : Tab(name, nullptr, bitmap), list(list)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding the list to the layout makes it a Qt child of the page, which then deletes it.
        layout->addWidget(list);
    }

    void show() override
    {
        Tab::show();
        // The page is enabled before the focus is set: a disabled page disables its children too,
        // and Qt gives no focus to a disabled widget.
        setEnabled(true);
        list->setFocus();
    }
    void hide() override
    {
        Tab::hide();
        setEnabled(false);
    }
    void set_focus() override { list->setFocus(); }

private:
    HistoryView* list; // Qt child
};

} // namespace

// ---- HistoryEntry

HistoryEntry::HistoryEntry(const char* bitmap_name, const char* label, int position,
                           std::unique_ptr<sElement> event)
    : bitmap_name(bitmap_name), label(label), event(std::move(event)), position(position)
{
}

HistoryEntry::~HistoryEntry() = default;

CoreObject* HistoryEntry::resolve_object()
{
    const DropResolver& resolve = drop_resolver().get();
    sElement* context = event ? event->get_member(types::context) : nullptr;
    // Without a resolver, an event or a context the answer is null, and it replaces the object
    // kept from an earlier call.
    object = resolve && context ? dynamic_cast<CoreObject*>(resolve(context)) : nullptr;
    return object;
}

// ---- HistoryView

HistoryView::HistoryView(QWidget* parent) : QTreeWidget(parent), stamp(std::make_unique<sElement>())
{
    install_menu_facts();
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setDragEnabled(true);
    setObjectName(res_text(string_ids::HistoryTab));
    images.Create(16, 16, ImageListColorDdb | ImageListMask, 0, 1);
    setIconSize(QSize(16, 16));

    setColumnCount(3);
    setHeaderLabels(
        {QString(), res_text(string_ids::Description), res_text(string_ids::TimeColumn)});
    headerItem()->setTextAlignment(0, Qt::AlignCenter);
    // Qt's own sorting is not used. Heading clicks go to click_column, and sort_list orders the
    // rows by entry data, since the icon name and the position are not in the cell texts.
    header()->setSortIndicatorShown(false);
    header()->setSectionsClickable(true);
    setColumnWidth(0, 25);
    setColumnWidth(1, 250);
    setColumnWidth(2, 150);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { on_header_menu(at); });
    connect(header(), &QHeaderView::sectionClicked, this,
            [this](int column) { click_column(column); });
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { open_selected_checked(true); });

    // The stamp is filled before subscribing, so that process has a document to compare with from
    // the first event on.
    DocumentStamper::stamp_with_active(stamp.get());
    subscribe(types::lx_history_event, nullptr);
    subscribe(types::open_erp_shortcut_event, nullptr);
    instance = this;
}

HistoryView::~HistoryView()
{
    // Unsubscribes while the members that process uses still exist.
    unsubscribeAll();
    // A pane made later may have taken over the pointer, and it must not be cleared when an older
    // one goes.
    if (instance == this)
        instance = nullptr;
}

HistoryView* HistoryView::get_instance()
{
    return instance;
}

Service<std::function<std::time_t()>>& HistoryView::clock()
{
    static Service<std::function<std::time_t()>> service([] { return std::time(nullptr); });
    return service;
}

void HistoryView::add_to_pane(TabView* pane)
{
    // A second call does nothing, as the one list can sit in one page at a time.
    if (!pane || page)
        return;
    lxFileName file("historyview", "bitmap", small_icon);
    const QString bitmap = QString::fromStdString(lxPlace(file.get_path(), "bitmap").get_path());
    page = new HistoryPage(this, res_text(string_ids::HistoryTab), bitmap);
    pane->add_tab(page);
}

sEvent* HistoryView::create_event(const sType& type)
{
    return new lxEvent(type);
}

void HistoryView::process(sEvent& event)
{
    if (!DocumentStamper::same_stamp(&event, stamp.get()))
        return;
    sPublisher* from = event.getPublisher();
    // Reopening an entry publishes an event of a kind this pane listens to. Without this test each
    // Back or Forward would append a row, which would then be the newest entry.
    if (from == static_cast<sPublisher*>(this) || dynamic_cast<lxRefresher*>(from))
        return;
    cWaitCursor wait;
    add_entry(&event);
}

void HistoryView::add_entry(sElement* event)
{
    if (!event)
        return;
    std::unique_ptr<sElement> copy(lxEvent::create_from(event));
    if (!copy)
        return;
    // Rows and entries grow and are cleared together, so the row count before the insertion is
    // also the new entry's index in `entries`. get_entry relies on that.
    const int position = topLevelItemCount();
    const char* component = event->get_value(keys::component_bitmap).get_string();
    // A component bitmap is taken as the icon file as it stands. Without one, the event's bitmap
    // name is turned into a small-icon file name and located among the bitmaps.
    std::string icon_file = component;
    if (icon_file.empty()) {
        lxFileName file(event->get_value(keys::bitmap).get_string(), "bitmap", small_icon);
        icon_file = lxPlace(file.get_path(), "bitmap").get_path();
    }
    const int image = images.GetImageIndex(icon_file, QColor(192, 192, 192));
    // Set on the copy, so the event still travelling to other subscribers is left unchanged.
    set_attribute(copy.get(), keys::do_not_launch, sValue(0L));
    // Falls back to the system time if the clock service holds an empty function.
    const std::string when = time_text(clock().get() ? clock().get()() : std::time(nullptr));
    // The text is read from the event and not from the copy: the copy is moved into the entry
    // below, and `label` is needed once more for the row.
    const char* label = is_erp_shortcut(event) ? event->get_value(keys::label).get_string()
                                               : event->get_value(keys::description).get_string();
    entries.push_back(std::make_unique<HistoryEntry>(event->get_value(keys::bitmap).get_string(),
                                                     label, position, std::move(copy)));
    // The address stays valid when the vector grows, because the vector moves the unique_ptrs and
    // not the entries. The row stores this pointer.
    HistoryEntry* entry = entries.back().get();

    auto* row = new QTreeWidgetItem;
    if (image >= 0)
        row->setIcon(0, QIcon(QPixmap::fromImage(images.GetImage(image))));
    row->setData(0, entry_role, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(entry)));
    row->setText(1, QString::fromUtf8(label));
    row->setText(2, QString::fromStdString(when));
    insertTopLevelItem(position, row);
    // A new row goes where a sort by icon or description puts it; under the time column it stays
    // last, in either order.
    if (sort_column == 0 || sort_column == 1)
        sort_list(sort_column, sort_orders[sort_column]);
    // The row is searched for because the sort may have moved it: the entry at position 4 can
    // stand in row 0.
    select_row(row_of(entry));
}

HistoryEntry* HistoryView::get_entry(int index) const
{
    // An index out of range gives null, so the -1 of get_selected_entry can be passed in directly.
    return index >= 0 && index < get_entry_count() ? entries[index].get() : nullptr;
}

HistoryEntry* HistoryView::entry_of_row(int row) const
{
    QTreeWidgetItem* item = topLevelItem(row);
    return item ? reinterpret_cast<HistoryEntry*>(item->data(0, entry_role).value<quintptr>())
                : nullptr;
}

int HistoryView::row_of(const HistoryEntry* entry) const
{
    // Goes through the rows one by one, since after a sort the position says nothing about the
    // row.
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (entry_of_row(row) == entry)
            return row;
    return -1;
}

int HistoryView::get_selected_entry() const
{
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    if (chosen.isEmpty())
        return -1;
    // The row is translated into a position: if the rows hold the positions 2, 0, 1, selecting the
    // top row gives 2.
    const HistoryEntry* entry = entry_of_row(indexOfTopLevelItem(chosen.front()));
    return entry ? entry->get_position() : -1;
}

void HistoryView::select_row(int row)
{
    QTreeWidgetItem* item = topLevelItem(row);
    // A row outside the list, such as the -1 of row_of, changes neither the selection nor
    // selected_index.
    if (!item)
        return;
    setCurrentItem(item);
    item->setSelected(true);
    selected_index = row;
}

bool HistoryView::can_go_back() const
{
    const int selected = get_selected_entry();
    return !entries.empty() && selected >= 0 && selected > 0;
}

bool HistoryView::can_go_forward() const
{
    const int selected = get_selected_entry();
    // There is one row per entry, so the count less one is the last position: of 3 entries, the
    // one at position 2 has nothing after it.
    return !entries.empty() && selected >= 0 && selected < topLevelItemCount() - 1;
}

void HistoryView::go_back()
{
    cWaitCursor wait;
    if (!can_go_back())
        return;
    // The step is taken in the order of opening, so the row selected next need not be the one
    // above.
    HistoryEntry* entry = get_entry(get_selected_entry() - 1);
    const int row = row_of(entry);
    if (row < 0)
        return;
    // Selected before the event goes out, because a handler may change the history and make `row`
    // out of date.
    select_row(row);
    open_entry(entry);
}

void HistoryView::go_forward()
{
    cWaitCursor wait;
    if (!can_go_forward())
        return;
    HistoryEntry* entry = get_entry(get_selected_entry() + 1);
    const int row = row_of(entry);
    if (row < 0)
        return;
    select_row(row);
    open_entry(entry);
}

void HistoryView::sort_list(int column, int order)
{
    if (column < 0 || column > 2)
        return;
    // Taking the rows out loses the selection, so the entry is remembered and its new row is
    // selected at the end.
    HistoryEntry* current = get_entry(get_selected_entry());
    std::vector<QTreeWidgetItem*> rows;
    // takeTopLevelItem hands the item over without deleting it. The items belong to nobody until
    // addTopLevelItem gives them back to the list.
    while (topLevelItemCount() > 0)
        rows.push_back(takeTopLevelItem(0));
    const auto key_order = [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        auto* x = reinterpret_cast<HistoryEntry*>(a->data(0, entry_role).value<quintptr>());
        auto* y = reinterpret_cast<HistoryEntry*>(b->data(0, entry_role).value<quintptr>());
        int result = 0;
        if (column == 0)
            result = compare_keys(x->get_bitmap_name(), y->get_bitmap_name(), order);
        else if (column == 1)
            result = compare_keys(x->get_label(), y->get_label(), order);
        else
            result = compare_keys(x->get_position(), y->get_position(), order);
        // Equal keys compare as false both ways round, as the sort algorithm requires of its
        // predicate.
        return result < 0;
    };
    // Rows with equal keys keep the order they had. This holds for descending too, since there the
    // comparison is turned round and the finished list is not reversed.
    std::stable_sort(rows.begin(), rows.end(), key_order);
    for (QTreeWidgetItem* row : rows)
        addTopLevelItem(row);
    if (current)
        select_row(row_of(current));
}

void HistoryView::click_column(int column)
{
    if (column < 0 || column > 2)
        return;
    // sort_list records neither the column nor the order, so the pane's sort state is handed to
    // click_sort_order, which supplies the order to use.
    sort_list(column, click_sort_order(column, sort_column, sort_orders));
}

void HistoryView::open_entry(HistoryEntry* entry)
{
    if (!entry || !entry->get_event())
        return;
    // A copy: whoever handles the event may add to or clear the history meanwhile.
    std::unique_ptr<sElement> copy(lxEvent::create_from(entry->get_event()));
    if (auto* event = dynamic_cast<sEvent*>(copy.get()))
        publish(*event);
}

void HistoryView::open_selected_checked(bool erp_shortcuts_open)
{
    cWaitCursor wait;
    HistoryEntry* entry = get_entry(get_selected_entry());
    if (!entry)
        return;
    // A double click passes true and Enter passes false. An ERP shortcut whose object cannot be
    // resolved therefore opens by double click, while Enter shows the message.
    if (entry->resolve_object() || (erp_shortcuts_open && is_erp_shortcut(entry->get_event())))
        open_entry(entry);
    else
        inform_gone();
}

void HistoryView::OnCreateShortcut()
{
    cWaitCursor wait;
    HistoryEntry* entry = get_entry(get_selected_entry());
    CoreObject* object = entry ? entry->resolve_object() : nullptr;
    if (!object)
        return;
    if (std::unique_ptr<sElement> activation = activation_event_of(object))
        lxEvent::publish_with_member(*this, types::create_shortcut_event, std::move(activation));
}

void HistoryView::clear_all()
{
    // The rows go before the entries they point to, so no row is left holding the address of a
    // deleted entry. Positions start again at 0 with the next opening.
    clear();
    entries.clear();
    sort_column = 2;
    std::fill(std::begin(sort_orders), std::end(sort_orders), 0);
    selected_index = -1;
}

bool HistoryView::OnCommand(int id)
{
    switch (id) {
    case open_command: {
        cWaitCursor wait;
        // Unlike a double click or Enter, this command publishes the event without first resolving
        // the object.
        open_entry(get_entry(get_selected_entry()));
        return true;
    }
    case create_shortcut_command:
        OnCreateShortcut();
        return true;
    case sort_ascending_command:
    case sort_descending_command:
        // The header menu may have been opened beyond the last heading: no column to act on.
        if (menu_column >= 0 && menu_column <= 2) {
            sort_orders[menu_column] = id == sort_ascending_command ? 0 : 1;
            sort_list(menu_column, sort_orders[menu_column]);
        }
        return true;
    case clear_all_command:
        clear_all();
        return true;
    case hide_work_pane_command:
    case command_id::HideWorkPane:
        if (PaneHost* host = PaneHost::of(this))
            host->TogglePane(Pane::information);
        return true;
    default:
        return false;
    }
}

void HistoryView::on_header_menu(const QPoint& at)
{
    // Beyond the last heading the index is -1 and menu_column keeps its earlier value.
    const int column = header()->logicalIndexAt(at);
    if (column >= 0 && column <= 2)
        menu_column = column;
    PopupMenu menu;
    CLindralMenu::load_by_id(header_menu, menu);
    const int count = get_entry_count();
    const int order = menu_column >= 0 ? sort_orders[menu_column] : -1;
    // Sorting needs at least two entries, and the order already remembered for the column is
    // greyed. With 3 entries and order 0, Descending is offered and Ascending is not.
    menu.EnableMenuItem(sort_descending_command, count >= 2 && menu_column >= 0 && order != 1);
    menu.EnableMenuItem(sort_ascending_command, count >= 2 && menu_column >= 0 && order != 0);
    menu.EnableMenuItem(clear_all_command, count > 0);
    const QPoint screen = header()->mapToGlobal(at);
    OnCommand(menu.TrackPopupMenu(screen.x(), screen.y()));
}

void HistoryView::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so that the selection read below is the one this click has made.
    QTreeWidget::mousePressEvent(event);
    if (event->button() != Qt::RightButton)
        return;
    // A right-click beside the rows keeps the row last selected.
    if (!selectedItems().isEmpty())
        selected_index = indexOfTopLevelItem(selectedItems().front());
    else if (selected_index >= 0)
        select_row(selected_index);
}

void HistoryView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        open_selected_checked(false);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void HistoryView::contextMenuEvent(QContextMenuEvent* event)
{
    int row = -1;
    QPoint screen = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QList<QTreeWidgetItem*> chosen = selectedItems();
        if (chosen.isEmpty())
            return;
        // A menu opened by key is placed at the selected row's corner, since the mouse may be
        // anywhere. An empty rectangle gives no place for it.
        const QRect icon = visualItemRect(chosen.front());
        if (icon.isEmpty())
            return;
        row = indexOfTopLevelItem(chosen.front());
        screen = viewport()->mapToGlobal(icon.topLeft());
    } else {
        // Beside the rows itemAt gives null and the index becomes -1, for which show_row_menu
        // finds no entry and opens nothing.
        row = indexOfTopLevelItem(itemAt(viewport()->mapFromGlobal(event->globalPos())));
    }
    show_row_menu(row, screen);
}

void HistoryView::show_row_menu(int row, const QPoint& screen)
{
    HistoryEntry* entry = entry_of_row(row);
    if (!entry)
        return;
    // The object is resolved afresh, as it decides which menu is loaded. When it is gone, an
    // ordinary entry brings up the message and an ERP shortcut shows nothing.
    if (CoreObject* object = entry->resolve_object()) {
        PopupMenu menu;
        if (CLindralMenu::load_for_element(object, CLindralMenu::history_context, menu))
            OnCommand(menu.TrackPopupMenu(screen.x(), screen.y()));
    } else if (!is_erp_shortcut(entry->get_event())) {
        inform_gone();
    }
}

void HistoryView::startDrag(Qt::DropActions)
{
    // The base class is not called, so Qt starts no drag of its own. The drag is announced as an
    // event carrying the object's activation event.
    HistoryEntry* entry = get_entry(get_selected_entry());
    if (!entry || is_erp_shortcut(entry->get_event()))
        return;
    CoreObject* object = entry->resolve_object();
    if (!object)
        return;
    if (std::unique_ptr<sElement> activation = activation_event_of(object))
        lxEvent::publish_with_member(*this, types::drag_xml_event, std::move(activation));
}
