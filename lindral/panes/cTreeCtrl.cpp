#include <panes/cTreeCtrl.h>

#include <panes/PaneItemView.h>

#include <shell/CLindralMenu.h>
#include <shell/CommandIds.h>

#include <model/nodes/cTree.h>
#include <model/nodes/cTreeNode.h>

#include <model/places/lxPlace.h>
#include <model/status/cWaitCursor.h>
#include <model/text/lxFileName.h>

#include <platform/PopupMenu.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <vector>

namespace {

// The bitmaps of the control have light grey (192, 192, 192) as their transparent colour.
const QColor transparent_grey(0xC0, 0xC0, 0xC0);

// An item that carries the id of the node it shows.
class NodeItem : public QTreeWidgetItem
{
public:
    explicit NodeItem(long id) : id(id) {}

    // The label and the image are the item's own, handed over when the view asks: set as item
    // data, each would cost a variant and a list entry for every node. A plain item shows the
    // control's font without a copy of its own.
    QVariant data(int column, int role) const override
    {
        if (column == 0) {
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                return label;
            if (role == Qt::DecorationRole)
                return image;
            if (role == Qt::FontRole && !bold)
                if (const QTreeWidget* view = treeWidget())
                    return view->font();
        }
        return QTreeWidgetItem::data(column, role);
    }
    // Tells the view of a change of the label or the image.
    void shown_values_changed()
    {
        if (treeWidget())
            emitDataChanged();
    }

    long id;
    // What the item shows; the text as the node gave it, for the comparison with the next.
    std::string text;
    QString label;
    QIcon image;
    bool bold = false;
    std::pair<int, bool> icon_key{-2, false}; // the image and overlay shown; none yet
    bool button = false;
    bool written = false;
    // Written by insert_item and not yet by write_item, which the node calls at once.
    bool fresh = false;
    // Follows the view's expansion signals: asking the view looks the index up in its set of
    // expanded ones, which writes and the branch checks would do for every node.
    bool expanded = false;
    // Expanded by its node while it had no child: the view is told once the first one comes.
    bool expand_wanted = false;
};

QTreeWidgetItem* from(TreeItem* item)
{
    return reinterpret_cast<QTreeWidgetItem*>(item);
}

TreeItem* handle(QTreeWidgetItem* item)
{
    return reinterpret_cast<TreeItem*>(item);
}

int level_of(const QTreeWidgetItem* item)
{
    int level = 0;
    for (const QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        ++level;
    return level;
}

bool shows_button(const QTreeWidgetItem* item)
{
    return item->childCount() > 0 ||
           item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

} // namespace

cTreeCtrl::cTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    // What a screen reader says for it.
    setAccessibleName(QStringLiteral("Work tree"));
    setHeaderHidden(true);
    setRootIsDecorated(true);
    set_up_pane_item_view(*this);
    setExpandsOnDoubleClick(false);
    CreateAppFont(app_font, 16, false, false, "Arial");
    setFont(app_font.GetFont());
    bold_font = app_font.GetFont();
    bold_font.setBold(true);

    image_list.Create(16, 16, ImageListColorDdb | ImageListMask, 0, 10);
    lxFileName marker_file("marker", "bitmap", 1);
    const std::string marker_path = lxPlace(marker_file.get_path(), "bitmap").get_path();
    marker_index = image_list.GetImageIndex(marker_path, transparent_grey);

    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { set_expanded_flag(index, true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { set_expanded_flag(index, false); });
    selection_timer.setSingleShot(true);
    connect(&selection_timer, &QTimer::timeout, this, [this] { on_selection_timer(); });
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                on_current_item_changed(current, previous);
            });
}

cTreeCtrl::~cTreeCtrl()
{
    set_tree(nullptr);
    // Items held back without a tree are the view's to delete.
    attach_held_items();
}

void cTreeCtrl::set_tree(cTree* new_tree)
{
    if (new_tree == tree)
        return;
    // Writes left open by the old tree end here.
    open_writes = 0;
    attach_held_items();
    cTree* old = tree;
    tree = nullptr;
    if (old)
        old->set_control(nullptr);
    tree = new_tree;
    if (tree)
        tree->set_control(this);
}

bool cTreeCtrl::OnCommand(int id)
{
    const long selected = id_of(currentItem());
    switch (id) {
    case command_id::ExpandAll: {
        cWaitCursor wait;
        if (tree)
            tree->expand(selected);
        return true;
    }
    case command_id::CollapseAll: {
        cWaitCursor wait;
        if (tree)
            tree->collapse(selected);
        return true;
    }
    case command_id::PrintTreeItem: {
        cWaitCursor wait;
        if (tree)
            tree->print();
        return true;
    }
    default:
        return false;
    }
}

cTreeNode* cTreeCtrl::node_of(QTreeWidgetItem* item) const
{
    const long id = id_of(item);
    return tree && id != -1 ? tree->find_node(id) : nullptr;
}

long cTreeCtrl::id_of(QTreeWidgetItem* item)
{
    auto* node_item = dynamic_cast<NodeItem*>(item);
    return node_item ? node_item->id : -1;
}

QTreeWidgetItem* cTreeCtrl::item_of(long id) const
{
    // The node keeps the item this control gave it, and loses it when the item goes.
    cTreeNode* node = tree && tree->get_tree_ctrl() == this ? tree->find_node(id) : nullptr;
    return node && node->get_item() ? from(node->get_item()) : nullptr;
}

QRect cTreeCtrl::button_rect(QTreeWidgetItem* item) const
{
    const QRect row = item ? visualItemRect(item) : QRect();
    if (!row.isValid())
        return {};
    return QRect(row.left() - indentation(), row.top(), indentation(), row.height());
}

QStyleOptionViewItem cTreeCtrl::item_option(QTreeWidgetItem* item, const QRect& row) const
{
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.rect = row;
    option.features = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
    option.decorationSize = iconSize();
    option.icon = item->icon(0);
    option.text = item->text(0);
    option.font = item->font(0);
    option.fontMetrics = QFontMetrics(option.font);
    return option;
}

QRect cTreeCtrl::icon_rect(QTreeWidgetItem* item) const
{
    const QRect row = item ? visualItemRect(item) : QRect();
    if (!row.isValid())
        return {};
    const QStyleOptionViewItem option = item_option(item, row);
    return style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
}

QRect cTreeCtrl::label_rect(QTreeWidgetItem* item) const
{
    const QRect row = item ? visualItemRect(item) : QRect();
    if (!row.isValid())
        return {};
    const QStyleOptionViewItem option = item_option(item, row);
    const QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int width = option.fontMetrics.horizontalAdvance(option.text) + 2 * margin;
    return QRect(text.left(), row.top(), std::min(width, text.width()), row.height());
}

std::pair<cTreeCtrl::Zone, QTreeWidgetItem*> cTreeCtrl::hit_test(const QPoint& point) const
{
    QTreeWidgetItem* item = itemAt(point);
    if (!item)
        return {Zone::nowhere, nullptr};
    const QRect row = visualItemRect(item);
    const int indent_left = row.left() - indentation() * (level_of(item) + 1);
    if (point.x() < row.left()) {
        if (point.x() < indent_left)
            return {Zone::nowhere, nullptr};
        if (button_rect(item).contains(point) && shows_button(item))
            return {Zone::button, item};
        return {Zone::indent, item};
    }
    if (icon_rect(item).contains(point))
        return {Zone::icon, item};
    const QRect label = label_rect(item);
    if (point.x() < label.left())
        return {Zone::icon, item};
    if (label.contains(point))
        return {Zone::label, item};
    return {Zone::right, item};
}

TreeItem* cTreeCtrl::insert_item(cTreeNode* node, TreeItem* parent, TreeItem* after)
{
    auto* item = new NodeItem(node->get_id());
    // Written before it joins the view, which then has no change of it to follow.
    write_values(item, node);
    item->fresh = true;
    QTreeWidgetItem* up = from(parent);
    // While writes are open a new item waits for their end, unless its parent waits too: then
    // it joins it at once, which outside the view costs no signals.
    if (open_writes > 0 && (!up || up->treeWidget()))
        held_items.push_back({item, up, from(after)});
    else
        attach(item, up, from(after));
    return handle(item);
}

namespace {

// The place right after `after` among the children of `parent`, null `after` the first.
int place_after(QTreeWidgetItem* parent, QTreeWidgetItem* after)
{
    if (!after)
        return 0;
    // Nodes are mostly written in order, each after the last of its siblings.
    const int count = parent->childCount();
    return count > 0 && parent->child(count - 1) == after ? count : parent->indexOfChild(after) + 1;
}

// Expands the items of a subtree that joined the view which their nodes expanded meanwhile,
// parents first: the view keeps no expansion for an item outside it.
void show_expansions(QTreeWidgetItem* item)
{
    if (item->childCount() == 0)
        return;
    if (auto* node_item = static_cast<NodeItem*>(item);
        node_item->expand_wanted && !node_item->expanded)
        item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        show_expansions(item->child(i));
}

} // namespace

void cTreeCtrl::attach(QTreeWidgetItem* item, QTreeWidgetItem* up, QTreeWidgetItem* after)
{
    if (!up) {
        scheduleDelayedItemsLayout();
        insertTopLevelItem(after ? indexOfTopLevelItem(after) + 1 : 0, item);
        return;
    }
    const bool shown = up->treeWidget() != nullptr;
    // As for expansions: a new row under an expanded item is noted, the rows are laid out once.
    if (shown)
        scheduleDelayedItemsLayout();
    up->insertChild(place_after(up, after), item);
    if (auto* above = static_cast<NodeItem*>(up); shown && above->expand_wanted && !above->expanded)
        above->setExpanded(true);
}

void cTreeCtrl::attach_held_items()
{
    if (held_items.empty())
        return;
    const std::vector<HeldItem> held = std::move(held_items);
    held_items.clear();
    for (std::size_t first = 0; first < held.size();) {
        // Siblings written one after another join in one insertion.
        std::size_t end = first + 1;
        while (end < held.size() && held[end].parent == held[first].parent &&
               held[end].after == held[end - 1].item)
            ++end;
        QList<QTreeWidgetItem*> run;
        run.reserve(static_cast<qsizetype>(end - first));
        for (std::size_t at = first; at < end; ++at)
            run.append(held[at].item);
        QTreeWidgetItem* up = held[first].parent;
        QTreeWidgetItem* after = held[first].after;
        scheduleDelayedItemsLayout();
        if (up) {
            up->insertChildren(place_after(up, after), run);
            if (auto* above = static_cast<NodeItem*>(up); above->expand_wanted && !above->expanded)
                above->setExpanded(true);
        } else {
            insertTopLevelItems(after ? indexOfTopLevelItem(after) + 1 : 0, run);
        }
        for (QTreeWidgetItem* item : run)
            show_expansions(item);
        first = end;
    }
}

void cTreeCtrl::begin_writes()
{
    ++open_writes;
}

void cTreeCtrl::end_writes()
{
    if (open_writes > 0 && --open_writes == 0)
        attach_held_items();
}

void cTreeCtrl::write_values(QTreeWidgetItem* target, cTreeNode* node)
{
    // Only what differs is set: each change makes the view find the item's row.
    auto* item = static_cast<NodeItem*>(target);
    bool shown_changed = false;
    const std::string& text = node->get_text();
    if (!item->written || item->text != text) {
        item->text = text;
        item->label = QString::fromStdString(text);
        shown_changed = true;
    }
    const bool bold = node->is_bold();
    if (item->bold != bold) {
        item->bold = bold;
        item->setFont(0, bold ? bold_font : app_font.GetFont());
    }
    const auto key = std::make_pair(node->get_image_index(node->get_state()), node->is_masked());
    if (item->icon_key != key) {
        item->icon_key = key;
        item->image = icon_for(key.first, key.second);
        shown_changed = true;
    }
    if (shown_changed)
        item->shown_values_changed();
    const bool button = node->has_children_flag();
    if (!item->written || item->button != button) {
        item->button = button;
        item->setChildIndicatorPolicy(button ? QTreeWidgetItem::ShowIndicator
                                             : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
    item->written = true;
}

void cTreeCtrl::write_item(TreeItem* target, cTreeNode* node, int)
{
    auto* item = static_cast<NodeItem*>(from(target));
    // A node writes the item it has just had inserted, with the values insert_item wrote.
    if (item->fresh)
        item->fresh = false;
    else
        write_values(item, node);
    // A loaded tree comes back as it was saved.
    if (item->expanded != node->is_expanded() || item->expand_wanted != node->is_expanded())
        expand_item(target, node->is_expanded());
}

void cTreeCtrl::forget_items(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        forget_items(item->child(i));
    if (tree)
        static_cast<void>(tree->on_deleted(id_of(item)));
}

void cTreeCtrl::delete_item(TreeItem* item)
{
    attach_held_items();
    // Quietly: the items go when their nodes hide or die, and a dying tree's nodes must not be
    // told of the selection that moves.
    const QSignalBlocker quiet(this);
    // Without a tree nobody is told: the items of a tree that leaves the control go unvisited.
    if (tree)
        forget_items(from(item));
    // The last top-level item goes with all the others: one reset of the model, where removing
    // its rows would have the model check each expanded item below it.
    if (!from(item)->parent() && topLevelItemCount() == 1)
        clear();
    else
        delete from(item);
}

void cTreeCtrl::select_item(TreeItem* item)
{
    attach_held_items();
    setCurrentItem(from(item));
}

void cTreeCtrl::ensure_visible(TreeItem* item)
{
    attach_held_items();
    scrollToItem(from(item));
}

void cTreeCtrl::expand_item(TreeItem* item, bool expand)
{
    auto* target = static_cast<NodeItem*>(from(item));
    target->expand_wanted = expand;
    // The view keeps a persistent index for every expanded item, which a tree expanding whole
    // would make for each of its leaves: a childless item is expanded once a child comes. An
    // item outside the view is expanded as it joins it.
    if ((expand && target->childCount() == 0) || !target->treeWidget())
        return;
    // With a layout pending the view only notes the expansion; laid out at once, it would
    // move every row below the item for each node of a tree expanding whole.
    scheduleDelayedItemsLayout();
    target->setExpanded(expand);
}

void cTreeCtrl::toggle_item(TreeItem* item)
{
    attach_held_items();
    QTreeWidgetItem* target = from(item);
    request_expansion(target, !target->isExpanded());
}

bool cTreeCtrl::has_item_rect(TreeItem* item)
{
    attach_held_items();
    // From the branch, not the view: asking the view for a rectangle lays out every row that
    // changed since, which for each node of a tree expanding whole costs the whole tree.
    for (QTreeWidgetItem* up = from(item)->parent(); up; up = up->parent())
        if (!static_cast<NodeItem*>(up)->expanded)
            return false;
    return true;
}

void cTreeCtrl::set_expanded_flag(const QModelIndex& index, bool flag)
{
    if (auto* item = dynamic_cast<NodeItem*>(itemFromIndex(index)))
        item->expanded = flag;
}

void cTreeCtrl::redraw()
{
    attach_held_items();
    // Painted when the events are next handled, once for any number of calls: painting at once
    // lays out the whole view each time a node expands, and a tree expanding whole asks once
    // per node.
    if (redraw_pending)
        return;
    redraw_pending = true;
    QTimer::singleShot(0, this, [this] {
        redraw_pending = false;
        viewport()->update();
    });
}

void cTreeCtrl::set_focus()
{
    attach_held_items();
    setFocus();
}

void cTreeCtrl::show(bool flag)
{
    attach_held_items();
    setVisible(flag);
    setEnabled(flag);
}

int cTreeCtrl::get_image_index(const char* file_name)
{
    // Asked for each state of each node with a few names: found without a string made for it.
    const std::string_view name = file_name ? file_name : "";
    if (const auto found = image_indexes.find(name); found != image_indexes.end())
        return found->second;
    const int index = image_list.GetImageIndex(std::string(name), transparent_grey);
    image_indexes.emplace(std::string(name), index);
    return index;
}

void cTreeCtrl::forget_tree(cTree* dying)
{
    attach_held_items();
    if (tree == dying) {
        tree = nullptr;
        selection_timer.stop();
    }
}

QIcon cTreeCtrl::icon_for(int index, bool masked)
{
    const auto key = std::make_pair(index, masked && marker_index >= 0);
    if (auto it = icons.find(key); it != icons.end())
        return it->second;
    QImage image = image_list.GetImage(index);
    if (image.isNull()) {
        // Every item keeps room for an image, so that the zones are the same on every row.
        image = QImage(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
    }
    if (key.second) {
        QPainter painter(&image);
        painter.drawImage(0, 0, image_list.GetImage(marker_index));
    }
    const QIcon icon(QPixmap::fromImage(image));
    icons.emplace(key, icon);
    return icon;
}

bool cTreeCtrl::request_expansion(QTreeWidgetItem* item, bool expand)
{
    cWaitCursor wait;
    const long id = id_of(item);
    if (!tree || id == -1)
        return false;
    const int allowed = expand ? tree->on_expanding(id) : tree->on_collapsing(id);
    // The node may have hidden (or lost) its item while it was asked.
    QTreeWidgetItem* now = item_of(id);
    if (allowed != 1 || !now || !tree)
        return false;
    static_cast<NodeItem*>(now)->expand_wanted = expand;
    now->setExpanded(expand);
    if (expand)
        static_cast<void>(tree->on_expanded(id));
    else
        static_cast<void>(tree->on_collapsed(id));
    return true;
}

void cTreeCtrl::expand_subtree(long id)
{
    QTreeWidgetItem* item = item_of(id);
    if (!item)
        return;
    if (!item->isExpanded() && !request_expansion(item, true))
        return;
    item = item_of(id);
    if (!item)
        return;
    std::vector<long> children;
    for (int i = 0; i < item->childCount(); ++i)
        children.push_back(id_of(item->child(i)));
    for (long child : children)
        expand_subtree(child);
}

void cTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        show_context_menu(&point);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        const auto [zone, item] = hit_test(point);
        if (zone == Zone::button) {
            swallow_release = true;
            request_expansion(item, !item->isExpanded());
            event->accept();
            return;
        }
        mouse_click_pending = true;
    }
    QTreeWidget::mousePressEvent(event);
}

void cTreeCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // The view would toggle an item whose button is released on; the press did what it must.
    if (swallow_release || hit_test(event->position().toPoint()).first == Zone::button) {
        swallow_release = false;
        event->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void cTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // No default handling: a double click never toggles the item by itself.
    cWaitCursor wait;
    event->accept();
    const Zone zone = hit_test(event->position().toPoint()).first;
    if (tree && (zone == Zone::label || zone == Zone::icon))
        static_cast<void>(tree->on_double_click(id_of(currentItem())));
}

void cTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    QTreeWidgetItem* item = currentItem();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        cWaitCursor wait;
        if (tree)
            static_cast<void>(tree->on_returned(id_of(item)));
        event->accept();
        return;
    }
    case Qt::Key_Plus:
        if (item && !item->isExpanded() && shows_button(item))
            request_expansion(item, true);
        event->accept();
        return;
    case Qt::Key_Minus:
        if (item && item->isExpanded())
            request_expansion(item, false);
        event->accept();
        return;
    case Qt::Key_Asterisk:
        if (item)
            expand_subtree(id_of(item));
        event->accept();
        return;
    case Qt::Key_Right:
        if (item && !item->isExpanded() && shows_button(item)) {
            request_expansion(item, true);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Left:
        if (item && item->isExpanded()) {
            request_expansion(item, false);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTreeWidget::keyPressEvent(event);
}

void cTreeCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // A mouse's menu was shown at the right button's press.
    if (event->reason() == QContextMenuEvent::Mouse)
        return;
    if (event->reason() == QContextMenuEvent::Keyboard) {
        show_context_menu(nullptr);
        return;
    }
    const QPoint point = viewport()->mapFromGlobal(event->globalPos());
    show_context_menu(&point);
}

void cTreeCtrl::show_context_menu(const QPoint* at)
{
    context_menu_pending = true;
    QTreeWidgetItem* item = nullptr;
    QPoint point;
    if (!at) {
        item = currentItem();
        if (!item)
            return;
        scrollToItem(item);
        const QRect text = label_rect(item);
        if (!text.isValid())
            return;
        point = text.topLeft();
    } else {
        point = *at;
        const auto [zone, hit] = hit_test(point);
        if (zone == Zone::nowhere || zone == Zone::right) {
            if (cTreeNode* node = node_of(hit); node && tree)
                tree->select_node(node);
            PopupMenu menu;
            CLindralMenu::load_by_id(CLindralMenu::tree_menu, menu);
            const QPoint screen = viewport()->mapToGlobal(point);
            OnCommand(menu.TrackPopupMenu(screen.x(), screen.y()));
            return;
        }
        item = hit;
    }
    const QPoint screen = viewport()->mapToGlobal(point);
    if (!tree)
        return;
    if (cTreeNode* node = tree->find_node(id_of(item))) {
        tree->select_node(node);
        static_cast<void>(node->show_context_menu(static_cast<QWidget*>(this), screen.x(), screen.y()));
    }
}

void cTreeCtrl::startDrag(Qt::DropActions)
{
    // The node starts its own drag with what it carries.
    if (tree)
        static_cast<void>(tree->on_begin_drag(id_of(currentItem())));
}

void cTreeCtrl::on_current_item_changed(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (!current)
        return;
    pending_new_id = id_of(current);
    pending_old_id = id_of(previous);
    if (pending_old_id == -1 || context_menu_pending) {
        context_menu_pending = false;
        // This change supersedes any that waits.
        selection_timer.stop();
        if (tree)
            static_cast<void>(tree->on_sel_changed(pending_new_id, pending_old_id));
        return;
    }
    const int delay = mouse_click_pending ? 0 : QApplication::doubleClickInterval();
    mouse_click_pending = false;
    selection_timer.start(delay);
}

void cTreeCtrl::on_selection_timer()
{
    if (tree)
        static_cast<void>(tree->on_sel_changed(pending_new_id, pending_old_id));
}
