#include <panes/lxTreeCtrl.h>

#include <shell/CommandIds.h>

#include <model/nodes/lxNode.h>
#include <model/nodes/lxTree.h>

#include <shell/PaneHost.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/lxEvent.h>
#include <model/status/cWaitCursor.h>

#include <platform/PopupMenu.h>

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalBlocker>

#include <memory>

namespace {

// An item that carries the id of the node it shows.
class NodeItem : public QTreeWidgetItem
{
public:
    explicit NodeItem(long id) : id(id) {}

    long id;
};

QTreeWidgetItem* from(TreeItem* item)
{
    return reinterpret_cast<QTreeWidgetItem*>(item);
}

TreeItem* handle(QTreeWidgetItem* item)
{
    return reinterpret_cast<TreeItem*>(item);
}

CoreObject* object_of(lxNode* node)
{
    return node ? dynamic_cast<CoreObject*>(node->get_core_object()) : nullptr;
}

} // namespace

lxTreeCtrl::lxTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setIconSize(QSize(16, 16));
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                on_current_item_changed(current, previous);
            });
}

lxTreeCtrl::~lxTreeCtrl()
{
    set_tree(nullptr);
}

void lxTreeCtrl::set_tree(lxTree* new_tree)
{
    if (new_tree == tree)
        return;
    if (tree)
        tree->set_control(nullptr);
    tree = new_tree;
    if (tree)
        tree->set_control(this);
}

lxNode* lxTreeCtrl::get_selected_node() const
{
    if (tree)
        if (auto* node = dynamic_cast<lxNode*>(tree->get_selected_node()))
            return node;
    return dynamic_cast<lxNode*>(node_of(currentItem()));
}

void lxTreeCtrl::OnOpenTreeItem()
{
    cWaitCursor wait;
    if (lxNode* node = get_selected_node())
        node->open();
}

void lxTreeCtrl::OnProperties()
{
    if (CoreObject* object = object_of(get_selected_node()))
        object->show_properties();
}

void lxTreeCtrl::OnRoles()
{
    if (CoreObject* object = object_of(get_selected_node()))
        object->show_roles();
}

void lxTreeCtrl::OnCreateShortcut()
{
    lxNode* node = get_selected_node();
    lxEvent::publish_with_member(
        *this, types::create_shortcut_event,
        std::unique_ptr<sElement>(node ? node->make_activation_element() : nullptr));
}

bool lxTreeCtrl::OnCommand(int id)
{
    switch (id) {
    case command_id::CreateShortcut:
        OnCreateShortcut();
        return true;
    case command_id::HideNavigationPane:
        if (PaneHost* host = PaneHost::of(this))
            host->TogglePane(Pane::navigation);
        return true;
    default:
        return false;
    }
}

void lxTreeCtrl::click_selected_item()
{
    if (lxNode* node = get_selected_node())
        static_cast<void>(node->on_selected());
}

cTreeNode* lxTreeCtrl::node_of(QTreeWidgetItem* item) const
{
    const long id = id_of(item);
    return tree && id != -1 ? tree->find_node(id) : nullptr;
}

long lxTreeCtrl::id_of(QTreeWidgetItem* item)
{
    auto* node_item = dynamic_cast<NodeItem*>(item);
    return node_item ? node_item->id : -1;
}

TreeItem* lxTreeCtrl::insert_item(cTreeNode* node, TreeItem* parent, TreeItem* after)
{
    auto* item = new NodeItem(node->get_id());
    QTreeWidgetItem* up = from(parent);
    if (up) {
        up->insertChild(after ? up->indexOfChild(from(after)) + 1 : 0, item);
    } else {
        insertTopLevelItem(after ? indexOfTopLevelItem(from(after)) + 1 : 0, item);
    }
    return handle(item);
}

void lxTreeCtrl::write_item(TreeItem* target, cTreeNode* node, int)
{
    QTreeWidgetItem* item = from(target);
    item->setText(0, QString::fromStdString(node->get_text()));
    QFont font = item->font(0);
    font.setBold(node->is_bold());
    item->setFont(0, font);
    const int index = node->get_image_index(node->get_state());
    item->setIcon(0, index >= 0 && index < images.size() ? images[index] : QIcon());
    item->setChildIndicatorPolicy(node->has_children_flag()
                                      ? QTreeWidgetItem::ShowIndicator
                                      : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // A loaded tree comes back as it was saved.
    item->setExpanded(node->is_expanded());
}

void lxTreeCtrl::delete_item(TreeItem* item)
{
    // Quietly: the items go when their nodes hide or die, and a dying tree's nodes must not be
    // told of the selection that moves.
    const QSignalBlocker quiet(this);
    delete from(item);
}

void lxTreeCtrl::select_item(TreeItem* item)
{
    setCurrentItem(from(item));
}

void lxTreeCtrl::ensure_visible(TreeItem* item)
{
    scrollToItem(from(item));
}

void lxTreeCtrl::expand_item(TreeItem* item, bool expand)
{
    from(item)->setExpanded(expand);
}

void lxTreeCtrl::toggle_item(TreeItem* item)
{
    QTreeWidgetItem* target = from(item);
    target->setExpanded(!target->isExpanded());
}

bool lxTreeCtrl::has_item_rect(TreeItem* item)
{
    return visualItemRect(from(item)).isValid();
}

void lxTreeCtrl::redraw()
{
    viewport()->repaint();
}

void lxTreeCtrl::set_focus()
{
    setFocus();
}

void lxTreeCtrl::show(bool flag)
{
    setVisible(flag);
    setEnabled(flag);
}

int lxTreeCtrl::get_image_index(const char* file_name)
{
    const std::string name = file_name ? file_name : "";
    if (auto it = image_names.find(name); it != image_names.end())
        return it->second;
    images.append(QIcon(QPixmap(QString::fromStdString(name))));
    const int index = int(images.size()) - 1;
    image_names.emplace(name, index);
    return index;
}

void lxTreeCtrl::forget_tree(cTree* dying)
{
    if (static_cast<cTree*>(tree) == dying)
        tree = nullptr;
}

void lxTreeCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu menu;
    menu.AppendMenu(command_id::HideNavigationPane, "&Hide Navigation Pane");
    OnCommand(menu.TrackPopupMenu(event->globalPos().x(), event->globalPos().y()));
}

void lxTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Read and cleared by the nodes' collapsing, which the double click brings about.
    if (cTreeNode* node = node_of(itemAt(event->position().toPoint())))
        node->set_double_clicked(true);
    QTreeWidget::mouseDoubleClickEvent(event);
}

void lxTreeCtrl::on_current_item_changed(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (tree && current)
        static_cast<void>(tree->on_sel_changed(id_of(current), id_of(previous)));
}
