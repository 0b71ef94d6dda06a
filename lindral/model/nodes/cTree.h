#pragma once

#include <kesto/sElement.h>

#include <memory>

class cTreeNode;
class TreeControl;

// A navigation tree: an untyped root element holding the top-level nodes, the selected node and
// the control that shows the nodes. The tree owns its root and so every node; the control is not
// owned: a dying tree deletes its items there and then tells the control to forget it.
class cTree
{
public:
    cTree();
    cTree(const cTree&) = delete;
    cTree& operator=(const cTree&) = delete;
    // Deletes the nodes' items from the control, then the nodes.
    virtual ~cTree();

    // The root element: untyped, holding the top-level nodes.
    sElement* get_root() const;
    // The selected node, null when none is selected.
    cTreeNode* get_selected_node() const { return selected; }
    // Makes the node (null: none) the selected one, deselecting the previous one.
    void select_node(cTreeNode* node);

    // The control that shows the nodes; null while none does.
    TreeControl* get_control() const { return control; }
    // Shows the nodes in `control` (not owned; null for none): their items in the old control are
    // deleted and those of the visible nodes inserted into the new one.
    void set_control(TreeControl* control);

    // The tree holding the element, null when it lies in none.
    static cTree* of(const sElement* element);

protected:
    // Told by a dying node: forgets it as the selected node.
    void forget(cTreeNode* node);
    // Gives the node, when it is visible, and its visible descendants their items.
    static void insert_items(cTreeNode* node);

private:
    friend class cTreeNode;

    class Root;
    std::unique_ptr<Root> root;     // owns the nodes
    cTreeNode* selected = nullptr;  // not owned; one of the nodes
    TreeControl* control = nullptr; // not owned
};
