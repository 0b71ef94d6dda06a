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
    // Has the frame show the document's search dialog looking in the selected node.
    void OnFind();
    // Has the active record ask the back end for the current company.
    void OnChangeCompany();
    // Publishes "refresh_all_event" (the refresher acts on it).
    void OnRefreshAll();
    // The selected node's object publishes "refresh_erp_event" when it is the ERP root,
    // "refresh_pxb_event" when it is a process-browser folder, with its context; others nothing.
    void OnRefresh();
    // The selected node's object, when it is a process, shows its parent process.
    void OnShowParentProcess();
    // Publishes "view_properties" with the active document's properties: General (the user's),
    // the process browser's and the ERP menus' as the stored start-up options show them, and
    // the pull-and-link link's when it is enabled.
    void build_properties();
    bool OnCommand(int id) override;
    // Acts on the selected item as a left click on it does.
    void click_selected_item();

    void forget_tree(cTree* dying) override;

    // Shows the menu of a node's object with the control as its owner, which runs the chosen
    // command. What work-tree nodes show unless another is installed.
    static void show_node_menu(lxNode* node, void* window, int x, int y);

protected:
    // Labels are never edited.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    lxTree* tree = nullptr; // not owned
};
