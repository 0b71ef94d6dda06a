/*
 * Adapts work-tree nodes to the ERP menus: expansion and selection go through the core object, and
 * double clicks open the node. A double-clicked mark, used up by the next collapse, keeps a node
 * open when that collapse comes from the click itself.
 */
#include <model/nodes/erpNode.h>

#include <model/core/Attributes.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>

namespace {

// The collapse that follows a double click is refused once.
bool refuses_collapse(cTreeNode* node)
{
    if (!node->was_double_clicked())
        return false;
    // Clearing the mark uses it up, so a second collapse goes through.
    node->set_double_clicked(false);
    return true;
}

} // namespace

void erpNode::sync_in()
{
    lxNode::sync_in();
    set_attribute(this, keys::activity_code, get_value(keys::id));
}

bool erpNode::on_expanding()
{
    return expand_with_object(/*filtered=*/false, /*mark_changed=*/false);
}

bool erpNode::on_sel_changed(cTreeNode* previous)
{
    if (auto* object = dynamic_cast<CoreObject*>(core_object))
        object->show_status();
    return lxNode::on_sel_changed(previous);
}

bool erpFolderNode::on_collapsing()
{
    return refuses_collapse(this) ? false : cTreeNode::on_collapsing();
}

bool erpFolderNode::on_left_double_click()
{
    open();
    update(0);
    return true;
}

void erpFolderNode::open()
{
    // A folder that is already expanded is only activated, so opening it twice does not expand it
    // twice.
    if (!is_expanded())
        static_cast<void>(expand());
    lxNode::activate();
}

erpSessionNode::~erpSessionNode() = default;

bool erpSessionNode::on_collapsing()
{
    return refuses_collapse(this) ? false : cTreeNode::on_collapsing();
}

bool erpSessionNode::on_left_double_click()
{
    open();
    update(0);
    return true;
}

void erpSessionNode::open()
{
    lxNode::activate();
}
