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

#include <shell/CLindralMenu.h>

#include <memory>

namespace {

CoreObject* object_of(lxNode* node)
{
    return node ? dynamic_cast<CoreObject*>(node->get_core_object()) : nullptr;
}

} // namespace

lxTreeCtrl::lxTreeCtrl(QWidget* parent) : cTreeCtrl(parent)
{
    if (!lxNode::menu_shower().get())
        lxNode::menu_shower().install(&lxTreeCtrl::show_node_menu);
}

void lxTreeCtrl::set_tree(lxTree* new_tree)
{
    tree = new_tree;
    cTreeCtrl::set_tree(new_tree);
}

void lxTreeCtrl::forget_tree(cTree* dying)
{
    if (static_cast<cTree*>(tree) == dying)
        tree = nullptr;
    cTreeCtrl::forget_tree(dying);
}

void lxTreeCtrl::show_node_menu(lxNode* node, void* window, int x, int y)
{
    PopupMenu menu;
    if (!node || !CLindralMenu::load_for_element(dynamic_cast<const sElement*>(node->get_core_object()), menu))
        return;
    const int chosen = menu.TrackPopupMenu(x, y);
    if (auto* owner = dynamic_cast<cTreeCtrl*>(static_cast<QWidget*>(window)))
        owner->OnCommand(chosen);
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
        return cTreeCtrl::OnCommand(id);
    }
}

void lxTreeCtrl::click_selected_item()
{
    if (lxNode* node = get_selected_node())
        static_cast<void>(node->on_selected());
}

