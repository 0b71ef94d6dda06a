#pragma once

#include <panes/cTreeCtrl.h>

#include <model/bus/sPublisher.h>

class lxNode;
class lxTree;

// The tree control of the Work tab: shows the nodes of one work tree and runs the commands on
// its selected node; the commands it does not know are the tree control's.
class lxTreeCtrl : public cTreeCtrl, public sPublisher
{
    Q_OBJECT

public:
    explicit lxTreeCtrl(QWidget* parent = nullptr);

    // Shows the work tree (not owned; null for none) and becomes its control.
    void set_tree(lxTree* tree);
    lxTree* get_tree() const { return tree; }
    // The selected node: the tree's, else the current item's; null when none.
    lxNode* get_selected_node() const;

    // Opens the selected node under a wait cursor.
    void OnOpenTreeItem();
    // Has the selected node's core object show its properties.
    void OnProperties();
    // Has the selected node's core object show its roles.
    void OnRoles();
    // Publishes "create_shortcut_event" whose one member is the selected node's activation event.
    void OnCreateShortcut();
    bool OnCommand(int id) override;
    // Acts on the selected item as a left click on it does.
    void click_selected_item();

    void forget_tree(cTree* dying) override;

    // Shows the menu of a node's object with the control as its owner, which runs the chosen
    // command. What work-tree nodes show unless another is installed.
    static void show_node_menu(lxNode* node, void* window, int x, int y);

private:
    lxTree* tree = nullptr; // not owned
};
