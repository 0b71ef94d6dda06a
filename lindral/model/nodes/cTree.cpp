#include <model/nodes/cTree.h>

#include <model/nodes/TreeControl.h>
#include <model/nodes/cTreeNode.h>

// The root knows its tree, so that any node finds the tree (and the control) it belongs to.
class cTree::Root : public sElement
{
public:
    explicit Root(cTree* tree) : tree(tree) {}

    cTree* tree; // not owned; owns this root
};

cTree::cTree() : root(std::make_unique<Root>(this)) {}

cTree::~cTree()
{
    TreeControl* last = control;
    set_control(nullptr);
    if (last)
        last->forget_tree(this);
    // The nodes die without a tree: none of them reaches back into this half-destroyed one.
    root->tree = nullptr;
    selected = nullptr;
}

sElement* cTree::get_root() const
{
    return root.get();
}

void cTree::select_node(cTreeNode* node)
{
    if (selected)
        selected->selected = false;
    selected = node;
    if (selected)
        selected->selected = true;
}

void cTree::set_control(TreeControl* new_control)
{
    if (new_control == control)
        return;
    for (int i = 0; i < root->get_n_members(); ++i)
        if (auto* node = dynamic_cast<cTreeNode*>(root->get_member(i)))
            node->drop_items();
    control = new_control;
    for (int i = 0; i < root->get_n_members(); ++i)
        if (auto* node = dynamic_cast<cTreeNode*>(root->get_member(i)))
            node->insert_items();
}

cTree* cTree::of(const sElement* element)
{
    const sElement* top = element;
    while (top && top->get_parent())
        top = top->get_parent();
    auto* root = dynamic_cast<const Root*>(top);
    return root ? root->tree : nullptr;
}

void cTree::forget(cTreeNode* node)
{
    if (selected == node)
        selected = nullptr;
}

void cTree::insert_items(cTreeNode* node)
{
    if (node)
        node->insert_items();
}
