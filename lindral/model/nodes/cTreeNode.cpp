#include <model/nodes/cTreeNode.h>

#include <model/nodes/TreeControl.h>
#include <model/nodes/cTree.h>

#include <model/bus/Vocabulary.h>
#include <model/core/lxEvent.h>

namespace {

// The item under which a child of `parent` goes; null at the top. False when the parent shows
// no item, so that the child cannot show either.
bool parent_item(const sElement* parent, TreeItem** result)
{
    *result = nullptr;
    if (auto* node = dynamic_cast<const cTreeNode*>(parent)) {
        *result = node->get_item();
        return *result != nullptr;
    }
    return parent != nullptr; // the tree's root shows no item of its own
}

} // namespace

cTreeNode::cTreeNode() = default;

cTreeNode::~cTreeNode()
{
    if (cTree* tree = get_tree()) {
        drop_items();
        tree->forget(this);
    }
}

void cTreeNode::set_visible(cTreeNode* node, bool visible)
{
    if (!node)
        return;
    node->visible = visible;
    if (visible)
        node->insert_items();
    else
        node->drop_items();
}

void cTreeNode::set_image(int state, const char* name)
{
    if (state < 0 || state >= image_states)
        return;
    images[state] = name ? name : "";
    TreeControl* control = get_control();
    image_indexes[state] = control && name ? control->get_image_index(name) : -1;
}

const std::string& cTreeNode::get_image(int state) const
{
    static const std::string none;
    return state >= 0 && state < image_states ? images[state] : none;
}

int cTreeNode::get_image_index(int state) const
{
    return state >= 0 && state < image_states ? image_indexes[state] : -1;
}

bool cTreeNode::is_bold()
{
    return bold;
}

bool cTreeNode::expand()
{
    on_expanding();
    if (item)
        if (TreeControl* control = get_control())
            control->expand_item(item, true);
    on_expanded();
    return true;
}

void cTreeNode::expand_all()
{
    expand();
    for (int i = 0; i < get_n_members(); ++i)
        if (auto* child = dynamic_cast<cTreeNode*>(get_member(i)))
            child->expand_all();
}

void cTreeNode::collapse_all()
{
    for (int i = 0; i < get_n_members(); ++i)
        if (auto* child = dynamic_cast<cTreeNode*>(get_member(i)))
            child->collapse_all();
    on_collapsing();
    if (item)
        if (TreeControl* control = get_control())
            control->expand_item(item, false);
}

void cTreeNode::on_expanding()
{
    expanded = true;
    publish_event(types::node_expanding_event);
}

bool cTreeNode::on_expanded()
{
    if (item)
        update_item(item, 0);
    publish_event(types::node_expanded_event);
    return true;
}

void cTreeNode::on_collapsing()
{
    expanded = false;
    publish_event(types::node_collapsing_event);
}

bool cTreeNode::on_left_double_click()
{
    publish_event(types::node_left_double_click_event);
    return true;
}

void cTreeNode::show()
{
    TreeControl* control = get_control();
    if (!item || !control)
        return;
    control->select_item(item);
    control->ensure_visible(item);
}

void cTreeNode::select()
{
    if (TreeControl* control = get_control(); item && control)
        control->select_item(item);
}

void cTreeNode::update(int flag)
{
    if (!item || !changed)
        return;
    update_item(item, flag);
    changed = false;
}

void cTreeNode::update_item(TreeItem* target, int flag)
{
    TreeControl* control = get_control();
    if (!control)
        return;
    if (!images_loaded) {
        images_loaded = true;
        load_images();
    }
    if (!target) {
        TreeItem* parent = nullptr;
        if (!parent_item(get_parent(), &parent))
            return;
        // Right after the nearest earlier sibling that shows.
        TreeItem* after = nullptr;
        if (sElement* up = get_parent())
            for (int i = 0; i < up->get_n_members() && up->get_member(i) != this; ++i)
                if (auto* sibling = dynamic_cast<cTreeNode*>(up->get_member(i));
                    sibling && sibling->item)
                    after = sibling->item;
        target = control->insert_item(this, parent, after);
        if (!target)
            return;
        item = target;
    }
    control->write_item(target, this, flag);
}

cTree* cTreeNode::get_tree() const
{
    return cTree::of(this);
}

TreeControl* cTreeNode::get_control() const
{
    cTree* tree = get_tree();
    return tree ? tree->get_control() : nullptr;
}

sEvent* cTreeNode::create_event(const sType& type)
{
    return new lxEvent(type);
}

void cTreeNode::drop_items()
{
    if (item)
        if (TreeControl* control = get_control())
            control->delete_item(item); // takes the items below it along
    forget_items();
}

void cTreeNode::forget_items()
{
    item = nullptr;
    for (int i = 0; i < get_n_members(); ++i)
        if (auto* child = dynamic_cast<cTreeNode*>(get_member(i)))
            child->forget_items();
}

void cTreeNode::insert_items()
{
    if (!visible || !get_control())
        return;
    if (!item) {
        update_item(nullptr, 0);
        if (!item)
            return;
    }
    for (int i = 0; i < get_n_members(); ++i)
        if (auto* child = dynamic_cast<cTreeNode*>(get_member(i)))
            child->insert_items();
}
