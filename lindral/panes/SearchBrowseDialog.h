#pragma once

#include <QDialog>
#include <QIcon>
#include <QTreeWidget>

#include <map>
#include <string>

class QDialogButtonBox;
class cTree;
class cTreeNode;
class lxNode;

// The Look In tree: a copy of the user's part of a work tree as far as the work tree shows it
// expanded, growing as the user expands its items. Each item carries its node's id, and a node is
// reached only through the work tree's id map, so an item whose node is gone reaches nothing.
class BrowseTreeCtrl : public QTreeWidget
{
    Q_OBJECT

public:
    // The tree (not owned; null for none) whose nodes are shown.
    explicit BrowseTreeCtrl(cTree* work_tree, QWidget* parent = nullptr);

    // Appends an item for the node below parent (null: the top level) and, when the node is
    // expanded in the work tree, items for its children, shown expanded.
    QTreeWidgetItem* insert_node(cTreeNode* node, QTreeWidgetItem* parent);

    // The node of an item; null for none or when its node is gone.
    cTreeNode* node_of(QTreeWidgetItem* item) const;
    // The item of the work tree's selected node, found while the items were inserted.
    QTreeWidgetItem* get_remembered_item() const { return remembered; }

private:
    // Loads the node's children on the first expansion and shows them.
    void on_item_expanded(QTreeWidgetItem* item);

    cTree* work_tree;                     // not owned
    QTreeWidgetItem* remembered = nullptr; // owned by the control
    bool inserting = false;               // expansions made while inserting load nothing
    std::map<std::string, QIcon> icons;   // by image file
};

// The modal Look In dialog of the Find dialog: picks a node of the active document's work tree.
class SearchBrowseDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int TreeId = 1225;

    explicit SearchBrowseDialog(QWidget* parent = nullptr);

    // The work-tree node of the current item when OK was pressed; null before, and when no item
    // was current.
    lxNode* get_chosen_node() const { return chosen; }
    BrowseTreeCtrl* get_tree() const { return tree; }

    void accept() override;

private:
    cTree* work_tree; // not owned; the active document's, taken at construction
    BrowseTreeCtrl* tree;
    QDialogButtonBox* buttons;
    lxNode* chosen = nullptr; // not owned
};
