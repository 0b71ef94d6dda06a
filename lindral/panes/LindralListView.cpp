/*
 * Shows the members of one selected element as rows and keeps them in step with that element's
 * document. A node selection or a caller reaches show(), which picks the layout for the element's
 * type, rebuilds the columns when the type or layout changed, then refills the rows. List items
 * hold no texts: they ask the pane for them while it paints, and for their order while it sorts.
 * While a row is being activated or drawing is suspended, show() only parks the element, and
 * ending that state shows it. Items point at rows, so items are cleared before rows are destroyed.
 */
#include <model/core/Attributes.h>
#include <panes/LindralListView.h>
#include <panes/MenuFacts.h>
#include <panes/PaneItemView.h>

#include <shell/CLindralMenu.h>
#include <shell/CommandIds.h>

#include <panes/LindralListItem.h>
#include <panes/ShowFieldsDialog.h>

#include <shell/PaneHost.h>

#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <document/erpController.h>
#include <document/pxbController.h>
#include <document/pxbHelpObject.h>

#include <model/bus/InternedWord.h>
#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/DocumentStamper.h>
#include <model/core/lxEvent.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxTree.h>
#include <model/places/lxPlace.h>
#include <model/status/cWaitCursor.h>
#include <model/text/cResString.h>
#include <model/text/lxFileName.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>
#include <kesto/sElementFactory.h>

#include <platform/PopupMenu.h>

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPainter>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <memory>

namespace {

LindralListView* instance = nullptr;      // not owned; the pane made last
std::vector<LindralListView*> live_panes; // not owned; every pane alive, in creation order

const QColor transparent_grey(192, 192, 192);

constexpr auto& defaults_type = interned_word<sType, "defaults">;
constexpr auto& id_type = interned_word<sType, "id">;

// The field kind a definition's type derives from; string for any other.
int kind_of(const sElement& definition)
{
    const sType& type = definition.get_type();
    if (type.is_of_type(types::int_field))
        return LindralListItem::int_kind;
    if (type.is_of_type(types::bool_field))
        return LindralListItem::bool_kind;
    if (type.is_of_type(types::pmx_date_field))
        return LindralListItem::pmx_date_kind;
    if (type.is_of_type(types::wf_date_field))
        return LindralListItem::wf_date_kind;
    return LindralListItem::string_kind;
}

// A member the filters or the model made only for the moment is no row.
bool is_listed(const CoreObject& member)
{
    // The two marks read differently: this one hides a member only at exactly 1, while "filtered"
    // hides it at any text but "" or "0", so "1" and "yes" both hide it.
    if (long(member.get_value(keys::temporary_created_coreobject)) == 1)
        return false;
    const std::string filtered = text_of(&member, keys::filtered);
    return filtered.empty() || filtered == "0";
}

// Walks from the active tree to its selected node and that node's object. Null when any link is
// absent, or when the node carries something other than a CoreObject, so callers must test the
// result.
CoreObject* current_node_object()
{
    if (!ObjectCore::exists())
        return nullptr;
    lxTree* tree = ObjectCore::instance().get_active_tree();
    auto* node = tree ? dynamic_cast<lxNode*>(tree->get_selected_node()) : nullptr;
    return node ? dynamic_cast<CoreObject*>(node->get_core_object()) : nullptr;
}

// A list item whose texts and order come from its row when the list asks for them.
class RowItem : public QTreeWidgetItem
{
public:
    explicit RowItem(LindralListItem* row) : row(row) {}

    // Answers from the pane's columns at the moment of asking, so a changed value shows after a
    // plain repaint. Until the item is in a tree, treeWidget() is null and the base class answers;
    // it also answers Qt::UserRole, where row_of() finds the row pointer.
    QVariant data(int column, int role) const override
    {
        if (role == Qt::DisplayRole)
            if (auto* pane = qobject_cast<LindralListView*>(treeWidget()))
                return pane->cell_text(*row, column);
        if (role == Qt::TextAlignmentRole)
            if (auto* pane = qobject_cast<LindralListView*>(treeWidget()))
                if (column >= 0 && column < int(pane->get_columns().size()) &&
                    pane->get_columns()[column].kind == LindralListItem::int_kind)
                    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QTreeWidgetItem::data(column, role);
    }

    // Compares by the pane's current sort column, so that must be set before sorting starts. It
    // states ascending order only: for a descending sort Qt calls it with the two items swapped.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        auto* pane = qobject_cast<LindralListView*>(treeWidget());
        const LindralListItem* theirs = LindralListView::row_of(&other);
        return pane && theirs && pane->row_less(*row, *theirs);
    }

private:
    LindralListItem* row; // not owned; the pane's row holder owns it
};

// The list pane of the active document, for the process browser's refresh.
LindralListView* active_pane()
{
    // The probe is there only to carry the active document's stamp, which is compared with the
    // stamp each pane took when it was made. If no pane matches, the newest one answers, or null
    // when there is none.
    sElement probe;
    DocumentStamper::stamp_with_active(&probe);
    for (LindralListView* pane : live_panes)
        if (DocumentStamper::same_stamp(&probe, pane->stamp_element()))
            return pane;
    return instance;
}

} // namespace

// One runner serves all panes. It is made on the first call with the modal dialog as its default,
// and customize_properties_pane() fetches it anew each time, so a replacement takes effect at the
// next call.
Service<LindralListView::PropertiesDialogRunner>& LindralListView::properties_dialog_runner()
{
    static Service<PropertiesDialogRunner> service(
        PropertiesDialogRunner([](LindralListView& pane) {
            ShowFieldsDialog dialog(pane.get_metamodel(), pane.get_object(), &pane);
            dialog.exec();
        }));
    return service;
}

LindralListView::LindralListView(QWidget* parent)
    : QTreeWidget(parent), defaults(std::make_unique<sElement>(defaults_type())),
      identity(std::make_unique<sElement>(id_type())),
      rows(std::make_unique<sElement>(types::list_items))
{
    // What a screen reader says for it: the list pane's name.
    setAccessibleName(QStringLiteral("Properties Pane"));
    install_menu_facts();
    // Ties the pane to the document active right now. process() compares each event with this
    // stamp, so a pane made while another document is active would follow that other document.
    DocumentStamper::stamp_with_active(identity.get());
    if (ObjectCore::exists())
        metamodel = ObjectCore::instance().get_metamodel();
    // Reads the built-in layouts into defaults. Without the file defaults stays empty, and a type
    // with no user layout then shows no columns.
    if (const std::string path = lxPlace("listview.tvm", keys::metafile).get_path();
        !path.empty()) {
        sElementFactory factory;
        TaggedElementReceiver receiver(&factory, defaults.get(), defaults.get(), 0, nullptr);
        TaggedFileReader reader(&receiver);
        static_cast<void>(reader.read(path.c_str()));
    }
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    set_up_pane_item_view(*this);
    setColumnCount(0);
    header()->setSectionsMovable(true);
    header()->setSectionsClickable(true);
    // A stretched last section would override the width its column is given.
    header()->setStretchLastSection(false);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { on_header_menu(at); });
    // The header reports logical indexes, which are also the indexes into columns. Dragging a
    // section changes only its visual index, so no mapping is needed here.
    connect(header(), &QHeaderView::sectionClicked, this,
            [this](int column) { on_header_clicked(column); });
    connect(this, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item, int) { activate_row(row_of(item)); });
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { on_selection_changed(); });

    subscribe(types::node_selected_event, nullptr);
    subscribe(types::repaint_list_event, nullptr);
    subscribe(types::show_process, nullptr);

    // The two controller hooks are shared by all panes, so the first pane installs them and the
    // last one removes them. The test has to come before this pane joins live_panes. The refresher
    // looks up its pane at each call and so holds no pointer to one that may be gone.
    if (live_panes.empty()) {
        pxbController::list_refresher().install([] {
            if (LindralListView* pane = active_pane())
                pane->refresh();
        });
        erpController::list_row_test().install([](sPublisher* publisher) {
            return dynamic_cast<LindralListItem*>(publisher) != nullptr;
        });
    }
    live_panes.push_back(this);
    instance = this;
}

LindralListView::~LindralListView()
{
    unsubscribeAll();
    // Removing keeps the creation order of the others, so back() below is the newest pane still
    // alive.
    live_panes.erase(std::remove(live_panes.begin(), live_panes.end(), this), live_panes.end());
    if (live_panes.empty()) {
        pxbController::list_refresher().install({});
        erpController::list_row_test().install({});
    }
    if (instance == this)
        instance = live_panes.empty() ? nullptr : live_panes.back();
    // The list items point at the rows: they go first.
    clear();
    columns.clear();
    rows.reset();
}

LindralListView* LindralListView::get_instance()
{
    return dynamic_cast<LindralListView*>(PaneHost::active_pane(Pane::list, instance));
}

const sElement* LindralListView::stamp_element() const
{
    return identity.get();
}

void LindralListView::initialize(sElement* layouts, sElement* current_object)
{
    // Set before show(), which looks up the layout and would otherwise go to the active document's
    // settings.
    user_layouts = layouts;
    // Read again because ObjectCore may not have existed when the pane was constructed.
    if (ObjectCore::exists())
        metamodel = ObjectCore::instance().get_metamodel();
    if (!images.IsCreated()) {
        images.Create(16, 16, ImageListColorDdb | ImageListMask, 0, 10);
        lxFileName marker("marker", "bitmap", 1);
        marker_index =
            images.GetImageIndex(lxPlace(marker.get_path(), "bitmap").get_path(), transparent_grey);
    }
    show(current_object);
    // Set last: until then process() ignores node selections, so the first element shown comes
    // from the caller.
    initialised = true;
}

void LindralListView::show(sElement* element)
{
    if (!element) {
        // Forgetting comes when the shown objects are about to die or have died, as a tree
        // refresh frees them: an element that was waiting may be among them.
        object = nullptr;
        // The columns stay as they are. The next show() finds no object and builds them anew,
        // whatever the type of the new element.
        pending = nullptr;
        clear();
        rows->destroy_all();
        return;
    }
    // Filling now would destroy the very row whose activation is still running. Only the latest
    // element waits: a second call replaces the first.
    if (activating || !redraw_enabled) {
        pending = element;
        return;
    }
    setUpdatesEnabled(false);
    // May store a new layout, which destroys the old one of that type and shows the old element
    // once more through a nested show(). The layout must therefore be looked up after this step,
    // not before it.
    if (element != object)
        save_column_order();
    sElement* layout = get_layout(element->get_type());
    // Elements of the same type share a layout, so moving between them keeps the columns, their
    // widths and their sort directions and changes only the rows.
    if (rebuild_columns || !object || !(object->get_type() == element->get_type())) {
        build_columns(layout);
        rebuild_columns = false;
    }
    object = element;
    fill_rows();
    if (layout) {
        const sValue& sort_col = layout->get_value(keys::sort_col);
        // Settings written by hand or for an older layout may name a column that is gone.
        if (!sort_col.is_empty() && long(sort_col) >= 0 && long(sort_col) < long(columns.size()))
            sort_by(int(long(sort_col)));
    }
    // Plain true is right here, since a suspended pane has already returned above.
    setUpdatesEnabled(true);
}

// Keeps the columns and reads the members afresh. All rows are replaced, so row pointers and the
// selection from before the call are no longer valid.
void LindralListView::refresh()
{
    if (object)
        fill_rows();
}

void LindralListView::set_redraw(bool enabled)
{
    if (enabled == redraw_enabled)
        return;
    redraw_enabled = enabled;
    // The pending element is taken out before show() is called, because show() parks it again if a
    // row is still being activated; activate_row() then picks it up.
    if (enabled && pending) {
        sElement* shown = pending;
        pending = nullptr;
        show(shown);
    }
    setUpdatesEnabled(enabled);
}

// Makes one column per "column" member, in layout order, so a column's logical index equals its
// position in the layout. A null layout leaves the list without columns. The rows are emptied too,
// so the caller has to fill them afterwards.
void LindralListView::build_columns(const sElement* layout)
{
    setUpdatesEnabled(false);
    clear();
    rows->destroy_all();
    columns.clear();
    // The old index means nothing among the new columns. While it is -1, row_less() calls no row
    // less than another.
    sort_column = -1;
    // Going down to zero drops the header's sections together with any dragged order, so visual
    // and logical indexes agree again afterwards.
    setColumnCount(0);
    QStringList headings;
    std::vector<int> widths;
    for (int i = 0; layout && i < layout->get_n_members(types::column); ++i) {
        QString heading;
        columns.push_back(
            make_column(*layout->get_member(i, types::column, 0), metamodel, &heading));
        headings << heading;
        widths.push_back(insert_width(columns.back(), heading));
    }
    setColumnCount(int(columns.size()));
    if (!columns.empty())
        setHeaderLabels(headings);
    for (int c = 0; c < int(columns.size()); ++c) {
        headerItem()->setTextAlignment(c, columns[c].kind == LindralListItem::int_kind
                                              ? Qt::AlignRight | Qt::AlignVCenter
                                              : Qt::AlignLeft | Qt::AlignVCenter);
        setColumnWidth(c, widths[c]);
    }
    // Hidden until sort_by() runs, as the new columns are not sorted yet.
    header()->setSortIndicatorShown(false);
    setUpdatesEnabled(redraw_enabled);
}

// Rebuilds the rows from the members that are CoreObjects and pass is_listed(). Each row goes to
// the row holder, which owns it, and a list item points at it. With no object the list is just
// emptied.
void LindralListView::fill_rows()
{
    setUpdatesEnabled(false);
    clear();
    rows->destroy_all();
    // show() can run without initialize(). The marker is not loaded then, so marker_index stays -1
    // and masked rows get plain icons.
    if (!images.IsCreated())
        images.Create(16, 16, ImageListColorDdb | ImageListMask, 0, 10);
    QList<QTreeWidgetItem*> items;
    for (int i = 0; object && i < object->get_n_members(); ++i) {
        auto* core = dynamic_cast<CoreObject*>(object->get_member(i));
        if (!core || !is_listed(*core))
            continue;
        auto* row = new LindralListItem(core);
        // A non-zero result means the holder did not take the row, so it is still ours to delete
        // and gets no list item.
        if (rows->insert(row) != 0) {
            delete row;
            continue;
        }
        auto* item = new RowItem(row);
        // The link row_of() follows from a list item back to its row; it has to be on column 0
        // under this role.
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(row)));
        item->setIcon(0, icon_for(row->get_icon_file(), long(core->get_value(keys::masked)) == 1));
        items.push_back(item);
    }
    addTopLevelItems(items);
    // Automatic columns can be measured only once the rows are in, so this runs after each refill.
    // Columns with a width of their own are left alone.
    for (int c = 0; c < int(columns.size()); ++c)
        if (columns[c].width == -1)
            resizeColumnToContents(c);
    setUpdatesEnabled(redraw_enabled);
}

QIcon LindralListView::icon_for(const std::string& file, bool masked)
{
    const int index = images.GetImageIndex(file, transparent_grey);
    // The overlay is part of the key, so one image can be cached twice: image 3 plain as (3,
    // false) and with the marker as (3, true). Without a marker both cases share (3, false).
    const auto key = std::make_pair(index, masked && marker_index >= 0);
    if (auto found = icons.find(key); found != icons.end())
        return found->second;
    QImage image = images.GetImage(index);
    // Nothing is cached for an image that could not be had, so the next refill asks for it again.
    if (image.isNull())
        return {};
    if (key.second) {
        QPainter painter(&image);
        painter.drawImage(0, 0, images.GetImage(marker_index));
    }
    return icons.emplace(key, QIcon(QPixmap::fromImage(image))).first->second;
}

QString LindralListView::cell_text(const LindralListItem& row, int column) const
{
    if (column < 0 || column >= int(columns.size()))
        return {};
    const ColumnInfo& info = columns[column];
    if (info.user_defined)
        return QString::fromStdString(row.get_user_defined_text(info.key));
    return QString::fromStdString(row.get_text(info.key, info.kind, info.value_is_string_id));
}

bool LindralListView::row_less(const LindralListItem& a, const LindralListItem& b) const
{
    if (sort_column < 0 || sort_column >= int(columns.size()))
        return false;
    const ColumnInfo& info = columns[sort_column];
    if (info.user_defined)
        return a.compare_user_defined(b, info.key) < 0;
    return a.compare(b, info.key, info.kind, info.value_is_string_id) < 0;
}

// Sorts by a logical column index in the direction its ColumnInfo holds; callers set the direction
// first. Only one column is marked as sorted at a time, which make_header_menu() relies on.
void LindralListView::sort_by(int column)
{
    assert(column >= 0 && column < int(columns.size()) && "callers check the column");
    // Must precede sortItems(), whose comparisons read it through row_less().
    sort_column = column;
    for (ColumnInfo& info : columns)
        info.sorted = false;
    columns[column].sorted = true;
    // Recorded in whichever layout is in force, so show() can sort the next element of this type
    // the same way. If that is a built-in layout, the note lives only in this pane's memory.
    if (object)
        if (sElement* layout = get_layout(object->get_type()))
            set_attribute(layout, keys::sort_col, sValue(long(column)));
    const Qt::SortOrder order =
        columns[column].ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    header()->setSortIndicatorShown(true);
    sortItems(column, order);
}

void LindralListView::on_header_clicked(int column)
{
    if (column < 0 || column >= int(columns.size()))
        return;
    // A new column starts with ascending false, so the first click sorts it ascending and the
    // second descending.
    columns[column].ascending = !columns[column].ascending;
    sort_by(column);
}

// Turns a dragged header order into a user layout. With columns A, B, C and A dragged to the end,
// the visual order gives logical 1, 2, 0, and the new layout lists B, C, A. An undragged header
// stores nothing, so merely viewing an element creates no user layout.
void LindralListView::save_column_order()
{
    if (!object || columns.empty() || header()->count() != int(columns.size()))
        return;
    bool moved = false;
    for (int c = 0; c < int(columns.size()); ++c)
        moved = moved || header()->visualIndex(c) != c;
    if (!moved)
        return;
    auto layout = std::make_unique<sElement>(object->get_type());
    for (int v = 0; v < int(columns.size()); ++v) {
        const ColumnInfo& info = columns[header()->logicalIndex(v)];
        auto* column = new sElement(types::column);
        set_attribute(column, info.user_defined ? keys::userdef : keys::field, info.key);
        if (layout->insert(column) != 0)
            delete column;
    }
    store_layout(layout.release());
}

void LindralListView::store_layout(sElement* layout)
{
    // Owns the layout on every early return; it is released only once user_layouts has taken it.
    std::unique_ptr<sElement> owned(layout);
    if (!user_layouts || !owned)
        return;
    // Keeps one layout per type, as get_layout() asks for the first match only.
    if (sElement* old = user_layouts->get_member(0, owned->get_type(), 1))
        static_cast<void>(user_layouts->destroy(old));
    if (user_layouts->insert(owned.get()) != 0)
        return;
    owned.release();
    rebuild_columns = true;
    // The columns are rebuilt from the new layout: their header order must not be saved again.
    sElement* shown = object;
    object = nullptr;
    clear();
    rows->destroy_all();
    // If drawing is suspended or a row is being activated, this only parks the element, and the
    // list stays empty until that ends.
    if (shown)
        show(shown);
}

sElement* LindralListView::get_layout(const sType& type) const
{
    sElement* own = user_layouts;
    if (!own && ObjectCore::exists())
        if (OC_Document* document = ObjectCore::instance().get_active_document())
            own = document->get_settings(types::gct, {types::list_view});
    // A layout of the user's without a column (settings of an earlier run, or written by hand)
    // would leave the list without a header: the built-in one shows instead.
    if (own)
        if (sElement* layout = own->get_member(0, type, 1))
            if (layout->get_n_members(types::column) > 0)
                return layout;
    // The built-in layouts sit one level down, as members of a "list_view" element, each found by
    // the type it lays out.
    const sElement* built_in = defaults->get_member(0, types::list_view, 1);
    return built_in ? built_in->get_member(0, type, 1) : nullptr;
}

void LindralListView::customize_properties_pane()
{
    // Done first, so that the layout already holds the dragged order when the dialog opens.
    save_column_order();
    if (const PropertiesDialogRunner& run = properties_dialog_runner().get())
        run(*this);
}

LindralListItem* LindralListView::row_of(const QTreeWidgetItem* item)
{
    return item ? static_cast<LindralListItem*>(item->data(0, Qt::UserRole).value<void*>())
                : nullptr;
}

LindralListItem* LindralListView::selected_row() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : row_of(selected.front());
}

void LindralListView::activate_row(LindralListItem* row)
{
    if (!row)
        return;
    CoreObject* core = row->get_core_object();
    // Found out before activation, because show(nullptr) may destroy the rows while it runs and
    // the row must not be touched afterwards.
    const bool is_process = core && core->is_of_type(types::process);
    // Makes show() park any element selected by the activation, so the row stays alive until
    // activate() returns.
    activating = true;
    row->activate();
    activating = false;
    if (pending) {
        sElement* shown = pending;
        pending = nullptr;
        show(shown);
    } else if (is_process) {
        refresh();
    }
}

void LindralListView::OnCreateShortcut()
{
    LindralListItem* row = selected_row();
    CoreObject* chosen = row ? row->get_core_object() : nullptr;
    // No selection and an object that yields no event both end up as null or a non-element here,
    // and nothing is published. Otherwise the event passes on to the published one as its member.
    std::unique_ptr<sAttributes> made(chosen ? chosen->make_activation_event() : nullptr);
    if (!dynamic_cast<sElement*>(made.get()))
        return;
    lxEvent::publish_with_member(*this, types::create_shortcut_event,
                                 std::unique_ptr<sElement>(static_cast<sElement*>(made.release())));
}

bool LindralListView::OnCommand(int id)
{
    // Handles first the commands that need no row. The row commands break out to the second switch
    // below, and any other id returns false for the caller to deal with.
    switch (id) {
    case SortAscending:
    case SortDescending:
        // menu_column dates from the last header menu and is -1 before the first, and the columns
        // may have been rebuilt since, so it is checked here.
        if (menu_column >= 0 && menu_column < int(columns.size())) {
            columns[menu_column].ascending = id == SortAscending;
            sort_by(menu_column);
        }
        return true;
    case CustomizePropertiesPane:
        customize_properties_pane();
        return true;
    case ToggleListPane:
    case command_id::HidePropertiesPane:
        if (PaneHost* host = PaneHost::of(this))
            host->TogglePane(Pane::list);
        return true;
    case command_id::ChangeCompany: {
        cWaitCursor wait;
        if (ObjectCore::exists())
            if (OC_Document* document = ObjectCore::instance().get_active_document())
                document->update_company();
        return true;
    }
    case command_id::OpenTreeItem:
    case command_id::Properties:
    case command_id::CreateShortcut:
    case command_id::PrintTreeItem:
    case command_id::Roles:
    case command_id::RefreshItem:
    case command_id::ShowParentProcess:
        break;
    default:
        return false;
    }

    LindralListItem* row = selected_row();
    CoreObject* core = row ? row->get_core_object() : nullptr;
    // Still true: the id is one of this view's, there is just no row to run it on.
    if (!core)
        return true;
    cWaitCursor wait;
    switch (id) {
    case command_id::OpenTreeItem:
        activate_row(row);
        break;
    case command_id::Properties:
        core->show_properties();
        break;
    case command_id::CreateShortcut:
        OnCreateShortcut();
        break;
    case command_id::PrintTreeItem:
        if (core->is_of_type(types::help)) {
            // The text is fetched before the event goes out; the event itself carries only the
            // path name and the description.
            if (auto* help = dynamic_cast<pxbHelpObject*>(core))
                static_cast<void>(help->fetch_help_text());
            lxEvent event(types::print_helptext_event);
            set_attribute(&event, keys::pathname, core->get_value(keys::pathname));
            set_attribute(&event, keys::description, core->get_value(keys::description));
            publish(event);
        } else {
            lxEvent event(types::print_process);
            publish(event);
        }
        break;
    case command_id::Roles:
        core->show_roles();
        break;
    case command_id::RefreshItem: {
        // Only these two kinds of object have a refresh event; for any other the command does
        // nothing.
        const sType* kind = core->is_of_type(types::erp_root)     ? &types::refresh_erp_event
                            : core->is_of_type(types::pxb_folder) ? &types::refresh_pxb_event
                                                                  : nullptr;
        if (!kind)
            break;
        lxEvent event(*kind);
        core->add_context(&event);
        // The row's object is the publisher here, not the pane as in the print commands, so a
        // receiver asking for the publisher gets the object to refresh.
        core->publish(event);
        break;
    }
    case command_id::ShowParentProcess:
        if (core->is_of_type(types::process))
            core->show_parent_process();
        break;
    default:
        break;
    }
    return true;
}

// Also remembers the column for the sort commands, which arrive at OnCommand() with nothing but an
// id. A negative index, as the header gives for a point beyond its last section, makes no menu.
bool LindralListView::make_header_menu(int column, PopupMenu& menu)
{
    if (column < 0)
        return false;
    menu_column = column;
    menu.AppendMenu(SortAscending, "Sort &Ascending");
    menu.AppendMenu(SortDescending, "Sort &Descending");
    menu.AppendMenu(CustomizePropertiesPane, "&Customize Properties Pane...");
    menu.AppendMenu(ToggleListPane, "&Hide Properties Pane");
    bool ascending = true, descending = true;
    if (object && (object->is_of_type(types::url) || object->is_of_type(types::help))) {
        ascending = descending = false;
        static_cast<void>(menu.EnableMenuItem(CustomizePropertiesPane, false));
    } else {
        auto* core = dynamic_cast<CoreObject*>(object);
        // Both sort items are greyed unless there are columns and an object that can be expanded;
        // try_expand() is asked only once the cheaper tests have passed.
        if (!columns.empty() && core && core->try_expand()) {
            // The sorted column offers only the other direction: sorted ascending, it greys "Sort
            // Ascending" and enables "Sort Descending". Any other column offers both.
            if (column < int(columns.size()) && columns[column].sorted) {
                ascending = !columns[column].ascending;
                descending = columns[column].ascending;
            }
        } else {
            ascending = descending = false;
        }
    }
    static_cast<void>(menu.EnableMenuItem(SortAscending, ascending));
    static_cast<void>(menu.EnableMenuItem(SortDescending, descending));
    return true;
}

void LindralListView::on_header_menu(const QPoint& at)
{
    PopupMenu menu;
    if (!make_header_menu(header()->logicalIndexAt(at), menu))
        return;
    const QPoint screen = QCursor::pos();
    OnCommand(menu.TrackPopupMenu(screen.x(), screen.y()));
}

void LindralListView::contextMenuEvent(QContextMenuEvent* event)
{
    QTreeWidgetItem* item = nullptr;
    QPoint at = event->globalPos();
    // A menu opened by key belongs to the selected row, wherever the mouse is, and appears at that
    // row's top left corner.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QList<QTreeWidgetItem*> selected = selectedItems();
        item = selected.isEmpty() ? nullptr : selected.front();
        if (item)
            at = viewport()->mapToGlobal(visualItemRect(item).topLeft());
    } else {
        item = itemAt(viewport()->mapFromGlobal(event->globalPos()));
    }
    LindralListItem* row = row_of(item);
    if (!row)
        return;
    PopupMenu menu;
    if (!CLindralMenu::load_for_element(row->get_core_object(), CLindralMenu::list_context, menu))
        return;
    OnCommand(menu.TrackPopupMenu(at.x(), at.y()));
}

// Also runs when clearing the list drops the selection; the status then falls back to the node
// selected in the tree.
void LindralListView::on_selection_changed()
{
    if (LindralListItem* row = selected_row())
        row->get_core_object()->show_status();
    else
        show_current_node_status();
}

void LindralListView::show_current_node_status()
{
    if (CoreObject* current = current_node_object())
        current->show_status();
}

void LindralListView::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    // Gives the arrow keys a row to start from. NoUpdate makes it current without selecting it, so
    // the status display does not change merely because the pane got the focus.
    if (selectedItems().isEmpty() && topLevelItemCount() > 0)
        selectionModel()->setCurrentIndex(indexFromItem(topLevelItem(0)),
                                          QItemSelectionModel::NoUpdate);
}

void LindralListView::focusOutEvent(QFocusEvent* event)
{
    QTreeWidget::focusOutEvent(event);
    show_current_node_status();
}

// Replaces Qt's own item drag: the row starts the drag itself, and the allowed actions passed in
// are not used.
void LindralListView::startDrag(Qt::DropActions)
{
    if (LindralListItem* row = row_of(currentItem()))
        row->begin_drag();
}

void LindralListView::process(sEvent& event)
{
    if (!DocumentStamper::same_stamp(&event, identity.get()))
        return;
    if (event.is_of_type(types::node_selected_event)) {
        if (!initialised)
            return;
        auto* node = dynamic_cast<lxNode*>(event.getPublisher());
        if (auto* core = node ? dynamic_cast<CoreObject*>(node->get_core_object()) : nullptr)
            show(core);
    } else if (event.is_of_type(types::repaint_list_event)) {
        // Repainting is enough for changed values, since the texts are read from the rows on each
        // paint. Added or removed members need refresh().
        viewport()->repaint();
    } else if (event.is_of_type(types::show_process)) {
        refresh();
    }
}

// A "field" name wins over "userdef". A field unknown to the metamodel still makes a column, with
// an empty heading and the default kind.
LindralListView::ColumnInfo
LindralListView::make_column(const sElement& column, const sElement* metamodel, QString* heading)
{
    ColumnInfo info;
    QString title;
    if (const std::string field = text_of(&column, keys::field); !field.empty()) {
        info.key = field;
        const sElement* definition =
            metamodel ? metamodel->get_member(0, sType(field.c_str()), 1) : nullptr;
        if (definition) {
            info.kind = kind_of(*definition);
            const std::string rid = text_of(definition, keys::rid);
            if (!rid.empty())
                title = QString::fromUtf8(cResString(unsigned(std::atol(rid.c_str()))).get_text());
            // "value" says what the field's values are: the word "rid" makes them string ids.
            // A definition whose "value" repeats its heading's id is read the same way.
            const std::string value = text_of(definition, keys::value);
            // With rid "1204", a value of "rid" or "1204" gives true. The test for an empty rid
            // keeps a definition that has neither from matching as "" == "".
            info.value_is_string_id = value == "rid" || (!rid.empty() && value == rid);
        }
    } else if (const std::string name = text_of(&column, keys::userdef); !name.empty()) {
        info.key = name;
        info.user_defined = true;
        title = QString::fromStdString(name);
    }
    const sValue& width = column.get_value(keys::width);
    if (!width.is_empty())
        info.width = int(width);
    if (heading)
        *heading = title;
    return info;
}

// An automatic column whose heading needs 80 pixels starts at 80 * 3 / 2 = 120. That holds only
// until fill_rows() fits it to its contents.
int LindralListView::insert_width(const ColumnInfo& column, const QString& heading) const
{
    if (column.width != -1)
        return column.width;
    return header()->fontMetrics().horizontalAdvance(heading) * 3 / 2;
}
