/*
 * Shows part of the active work tree as a tree of its own and hands back the node the user picks.
 * The dialog's constructor inserts the user node, and insert_node copies downwards as far as the
 * work tree is expanded. Expanding an item further makes on_item_expanded load the core object,
 * drive the work tree's node through an expansion so that its child nodes exist, and copy those
 * into items. Items and nodes are tied by id alone, because the work tree may replace its nodes
 * while the dialog is open. On OK the current item's id is turned back into a node.
 */
#include <panes/SearchBrowseDialog.h>

#include <panes/CachedIcon.h>

#include <model/nodes/TreeControl.h>
#include <model/nodes/cTree.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxTree.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/DocumentCore.h>
#include <model/status/cWaitCursor.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int id_role = Qt::UserRole;
constexpr int masked_role = Qt::UserRole + 1;

long id_of(QTreeWidgetItem* item)
{
    // Stays false for a null item and for one without a stored number, so both give -1, which
    // node_of takes as no node.
    bool ok = false;
    const long id = item ? item->data(0, id_role).toLongLong(&ok) : -1;
    return ok ? id : -1;
}

// The children of the object that the node's children stand for: temporary ones made from its
// own values have no node of their own in the count.
int object_children(CoreObject* object, int loaded)
{
    int count = 0;
    // Bounded by both the number expand reported and the members present. With 5 loaded, 2 of them
    // temporary, the result is 3.
    for (int i = 0; i < loaded && i < object->get_n_members(); ++i) {
        sElement* child = object->get_member(i);
        if (static_cast<long>(child->get_value(keys::temporary_created_coreobject)) != 1)
            ++count;
    }
    return count;
}

// Keeps a control from drawing while it lives.
class NoDrawing
{
public:
    // A null control, or one that is no widget, gives null here, and the guard then does nothing.
    explicit NoDrawing(TreeControl* control) : widget(dynamic_cast<QWidget*>(control))
    {
        if (widget) {
            was_enabled = widget->updatesEnabled();
            widget->setUpdatesEnabled(false);
        }
    }
    ~NoDrawing()
    {
        // Puts back the earlier setting rather than true, so a control whose drawing was already
        // off stays that way.
        if (widget)
            widget->setUpdatesEnabled(was_enabled);
    }
    NoDrawing(const NoDrawing&) = delete;
    NoDrawing& operator=(const NoDrawing&) = delete;

private:
    QWidget* widget;
    bool was_enabled = true;
};

} // namespace

BrowseTreeCtrl::BrowseTreeCtrl(cTree* work_tree, QWidget* parent)
    : QTreeWidget(parent), work_tree(work_tree)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt emits this signal for expansions made by code as well as by the user; the inserting flag
    // tells them apart.
    connect(this, &QTreeWidget::itemExpanded, this, &BrowseTreeCtrl::on_item_expanded);
}

cTreeNode* BrowseTreeCtrl::node_of(QTreeWidgetItem* item) const
{
    const long id = id_of(item);
    return work_tree && id >= 0 ? work_tree->find_node(id) : nullptr;
}

QTreeWidgetItem* BrowseTreeCtrl::insert_node(cTreeNode* node, QTreeWidgetItem* parent)
{
    auto* item = new QTreeWidgetItem();
    item->setText(0, QString::fromStdString(node->get_text()));
    const QIcon icon = cached_icon(icons, node->get_image(node->get_state()));
    // A masked node is drawn faded, as the work tree overlays it.
    item->setIcon(0, node->is_masked() && !icon.isNull()
                         ? QIcon(icon.pixmap(16, QIcon::Disabled))
                         : icon);
    if (node->is_bold()) {
        QFont font = item->font(0);
        font.setBold(true);
        item->setFont(0, font);
    }
    item->setData(0, masked_role, node->is_masked());
    item->setData(0, id_role, static_cast<qlonglong>(node->get_id()));
    // The indicator follows the node's flag, not the items: a collapsed node gets no child items
    // yet, and without the indicator the user could not expand it to load them.
    item->setChildIndicatorPolicy(node->has_children_flag()
                                      ? QTreeWidgetItem::ShowIndicator
                                      : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // The item joins the tree before it is expanded below, since Qt's setExpanded needs an item
    // that is already in a tree widget.
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);

    if (node->is_expanded()) {
        for (int i = 0; i < node->get_n_members(); ++i) {
            auto* child = dynamic_cast<cTreeNode*>(node->get_member(i));
            if (child && child->is_visible())
                static_cast<void>(insert_node(child, item));
        }
        const bool was_inserting = inserting;
        // Expanding emits itemExpanded at once; without the flag the handler would start loading
        // for an item that has just been filled.
        inserting = true;
        item->setExpanded(true);
        inserting = was_inserting;
    }
    // A selected node below a collapsed one has no item yet, so nothing is remembered until an
    // expansion inserts it.
    if (work_tree && node == work_tree->get_selected_node())
        remembered = item;
    return item;
}

void BrowseTreeCtrl::on_item_expanded(QTreeWidgetItem* item)
{
    if (inserting)
        return;
    cWaitCursor wait;
    // The id is kept apart from the pointer because the node may be replaced during the steps
    // below, while the id can still be looked up.
    const long id = id_of(item);
    cTreeNode* node = node_of(item);
    // A node found here also means work_tree is not null, which the later lookups rely on.
    if (!node)
        return;
    int count = 0;
    // A node that is no lxNode, or has no CoreObject behind it, keeps the count at 0 and is
    // treated as childless.
    if (auto* work_node = dynamic_cast<lxNode*>(node)) {
        if (auto* object = dynamic_cast<CoreObject*>(work_node->get_core_object()))
            count = object_children(object, object->expand());
    }
    if (count == 0) {
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        return;
    }
    // Collapsing and expanding again ends here: 3 items against a count of 3 stay as they are,
    // while 3 against 4 are rebuilt.
    if (item->childCount() == count)
        return;
    {
        // The work tree makes the child nodes while the node goes through a whole expansion,
        // and leaves it collapsed as it was.
        NoDrawing quiet(work_tree ? work_tree->get_tree_ctrl() : nullptr);
        node->on_expanding();
        // Each step may delete or replace the node, so it is looked up again before the next one.
        // Once a lookup fails, node stays null and the remaining steps are skipped.
        node = work_tree->find_node(id);
        if (node)
            node->on_expanded();
        node = node ? work_tree->find_node(id) : nullptr;
        if (node)
            node->on_collapsing();
        node = node ? work_tree->find_node(id) : nullptr;
        if (node)
            node->on_collapsed();
    }
    node = work_tree->find_node(id);
    if (!node)
        return;
    // Items shown already whose number differs from the node's children (temporary nodes, or
    // children added since) are replaced, so that no child is shown twice.
    for (QTreeWidgetItem* up = remembered; up; up = up->parent()) {
        // The remembered item may lie at any depth below this one and would be deleted with its
        // children, so the pointer is dropped first. insert_node sets it again if the selected
        // node gets a new item.
        if (up->parent() == item) {
            remembered = nullptr;
            break;
        }
    }
    // takeChildren detaches the items and leaves their deletion to the caller.
    qDeleteAll(item->takeChildren());
    for (int i = 0; i < node->get_n_members(); ++i) {
        auto* child = dynamic_cast<cTreeNode*>(node->get_member(i));
        if (child && child->is_visible())
            static_cast<void>(insert_node(child, item));
    }
}

SearchBrowseDialog::SearchBrowseDialog(QWidget* parent)
    : QDialog(parent)
{
    DocumentCore* core = document_core().get();
    // Without a core or an active tree the dialog still opens, with an empty tree.
    work_tree = core ? core->get_active_tree() : nullptr;
    tree = new BrowseTreeCtrl(work_tree, this);
    tree->setObjectName(QString::number(TreeId));
    buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &SearchBrowseDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SearchBrowseDialog::reject);
    setWindowTitle(QStringLiteral("Look In"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree);
    layout->addWidget(buttons);

    if (work_tree) {
        if (sElement* root = work_tree->get_root()) {
            // Only the user node's branch is copied; the root's other members get no items.
            if (auto* user = dynamic_cast<cTreeNode*>(root->get_member(types::user_node)))
                static_cast<void>(tree->insert_node(user, nullptr));
        }
    }
    if (QTreeWidgetItem* item = tree->get_remembered_item())
        tree->setCurrentItem(item);
    tree->setFocus();
}

void SearchBrowseDialog::accept()
{
    QTreeWidgetItem* item = tree->currentItem();
    if (!item)
        return; // nothing chosen: the dialog stays open
    // The node is looked up only now, so one that has gone since its item was made gives null, as
    // does a node that is no lxNode. The dialog is accepted all the same, so callers must expect
    // null after OK.
    chosen = dynamic_cast<lxNode*>(tree->node_of(item));
    QDialog::accept();
}
