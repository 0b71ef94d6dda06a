#pragma once

class cTree;
class cTreeNode;

// An item of a tree control: an opaque handle that the control makes from its own item pointers
// and casts back; never defined.
class TreeItem;

// What the nodes of a navigation tree need of the control that shows them. The tree control of
// the panes implements it; the nodes and trees hold no widget, so the model drives them without
// a screen. Items are the control's: a node keeps its item only to hand it back.
class TreeControl
{
public:
    // A new item for the node under `parent` (null: at the top), right after `after` (null: as
    // the first); null when the control cannot make one.
    virtual TreeItem* insert_item(cTreeNode* node, TreeItem* parent, TreeItem* after) = 0;
    // Rewrites the item from its node: text, the image of the node's state, bold, the masked
    // overlay and the children flag. Expansion and selection are left to the calls below.
    virtual void write_item(TreeItem* item, cTreeNode* node, int flag) = 0;
    // Deletes the item and every item below it.
    virtual void delete_item(TreeItem* item) = 0;
    // Makes the item the control's selected item.
    virtual void select_item(TreeItem* item) = 0;
    // Scrolls the item into view.
    virtual void ensure_visible(TreeItem* item) = 0;
    // Expands or collapses the item; neither asks the node first.
    virtual void expand_item(TreeItem* item, bool expand) = 0;
    // Flips the item's expansion the way the user does, so the node is asked and told.
    virtual void toggle_item(TreeItem* item) = 0;
    // Whether the item has a rectangle in the control (it lies in an expanded branch).
    virtual bool has_item_rect(TreeItem* item) = 0;
    // Repaints the whole control at once.
    virtual void redraw() = 0;
    virtual void set_focus() = 0;
    // Shows and enables, or hides and disables, the control.
    virtual void show(bool flag) = 0;
    // The index of the image file in the control's image list; -1 when it has none.
    virtual int get_image_index(const char* file_name) = 0;
    // Told by a dying tree, once its items are deleted: the control must not reach it again.
    virtual void forget_tree(cTree* tree) = 0;
    // Between the two calls (they nest) a control may keep new items to itself and show each
    // with the items written below it only at the end: a subtree written whole then reaches the
    // view at once. Any other call shows them first.
    virtual void begin_writes() {}
    virtual void end_writes() {}

protected:
    ~TreeControl() = default;
};
