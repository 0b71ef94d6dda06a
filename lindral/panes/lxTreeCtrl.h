#pragma once

#include <model/nodes/TreeControl.h>

#include <model/bus/sPublisher.h>

#include <QIcon>
#include <QList>
#include <QTreeWidget>

#include <map>
#include <string>

class lxNode;
class lxTree;

// The tree control of the Work tab: shows the nodes of one work tree (it is the tree's
// TreeControl) and runs the commands on its selected node. Each item carries its node's id, so
// that what happens to an item reaches a node only through the tree, and nothing once the node
// is gone; the nodes keep all state, the items only show it.
class lxTreeCtrl : public QTreeWidget, public TreeControl, public sPublisher
{
    Q_OBJECT

public:
    explicit lxTreeCtrl(QWidget* parent = nullptr);
    // Takes its items back from the tree first, so that no node keeps one.
    ~lxTreeCtrl() override;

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
    // Runs command `id`; false for an id that is not one of this control's.
    bool OnCommand(int id);
    // Acts on the selected item as a left click on it does.
    void click_selected_item();

    // The node of an item of this control; null for none or when its node is gone.
    cTreeNode* node_of(QTreeWidgetItem* item) const;
    // The node id an item carries; -1 for none.
    static long id_of(QTreeWidgetItem* item);

    TreeItem* insert_item(cTreeNode* node, TreeItem* parent, TreeItem* after) override;
    void write_item(TreeItem* item, cTreeNode* node, int flag) override;
    void delete_item(TreeItem* item) override;
    void select_item(TreeItem* item) override;
    void ensure_visible(TreeItem* item) override;
    void expand_item(TreeItem* item, bool expand) override;
    void toggle_item(TreeItem* item) override;
    bool has_item_rect(TreeItem* item) override;
    void redraw() override;
    void set_focus() override;
    void show(bool flag) override;
    int get_image_index(const char* file_name) override;
    void forget_tree(cTree* dying) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void on_current_item_changed(QTreeWidgetItem* current, QTreeWidgetItem* previous);

    lxTree* tree = nullptr;                 // not owned
    QList<QIcon> images;                    // the image list
    std::map<std::string, int> image_names; // file name to index in images
};
