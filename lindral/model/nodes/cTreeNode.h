#pragma once

#include <model/bus/sPublisher.h>

#include <kesto/sElement.h>

#include <string>

class TreeControl;
class TreeItem;
class cTree;

// A node of a navigation tree: an element under the tree's root and a publisher of the tree
// notifications. It keeps the state its item shows (label, four state images, bold, masked,
// expanded) and its item in the tree's control, when it has one; the control holds no node state
// of its own. Hidden nodes have no item.
class cTreeNode : public sElement, public sPublisher
{
public:
    static constexpr int image_states = 4;

    cTreeNode();
    cTreeNode(const cTreeNode&) = delete;
    cTreeNode& operator=(const cTreeNode&) = delete;
    // Deletes its item (and those below it) and stops being the tree's selected node.
    ~cTreeNode() override;

    // Shows or hides the node with its subtree: hiding deletes their items from the control,
    // showing puts back those of the node and of its visible descendants.
    static void set_visible(cTreeNode* node, bool visible);
    bool is_visible() const { return visible; }

    // Marks the node changed, so that its next update rewrites its item.
    void set_changed() { changed = true; }
    bool is_changed() const { return changed; }
    // The masked mark, drawn with the overlay image.
    void set_masked(bool flag) { masked = flag; }
    bool is_masked() const { return masked; }
    // Stores the image file of one item state (0 to 3) and looks up its index in the control's
    // image list (-1 without a control or an image).
    void set_image(int state, const char* name);
    const std::string& get_image(int state) const;
    int get_image_index(int state) const;
    // Whether the item is drawn in bold; the base answers the bold flag.
    virtual bool is_bold();
    void set_bold(bool flag) { bold = flag; }
    bool is_expanded() const { return expanded; }
    bool is_selected() const { return selected; }
    // The item's text.
    const std::string& get_label() const { return label; }
    void set_label(std::string text) { label = std::move(text); }

    // on_expanding, the item expanded in the control when there is one, on_expanded; true.
    virtual bool expand();
    // Expand or collapse the node and its whole subtree.
    virtual void expand_all();
    virtual void collapse_all();
    // Records the expanded state and publishes "node_expanding_event".
    virtual void on_expanding();
    // Updates the item and publishes "node_expanded_event"; true.
    virtual bool on_expanded();
    // Records the collapsed state and publishes "node_collapsing_event".
    virtual void on_collapsing();
    // Publishes "node_left_double_click_event"; true.
    virtual bool on_left_double_click();
    // Set by the control when the item was double-clicked; collapsing overrides read and clear it.
    bool was_double_clicked() const { return double_clicked; }
    void set_double_clicked(bool flag) { double_clicked = flag; }

    // Selects the item and scrolls it into view, when the node has one.
    void show();
    // Selects the item, when the node has one.
    void select();
    // Rewrites the item when the node has one and is marked changed, then clears the mark.
    void update(int flag);
    // Inserts the node's item (item null) or rewrites it. The first call loads the images; so
    // does the next one after the images-loaded mark was cleared.
    virtual void update_item(TreeItem* item, int flag);
    // Loads the state images; the base loads none.
    virtual void load_images() {}
    void clear_images_loaded() { images_loaded = false; }

    // The node's item in the control, null when it has none.
    TreeItem* get_item() const { return item; }
    // The tree and the control the node belongs to; null when it lies in none.
    cTree* get_tree() const;
    TreeControl* get_control() const;

protected:
    friend class cTree;

    // Events of the nodes are lxEvents: they carry the document stamp that the per-document
    // controllers look for.
    sEvent* create_event(const sType& type) override;

    // Deletes the node's item, with those below it, and forgets the items of the subtree.
    void drop_items();
    // Forgets the items of the node and its subtree, which the control has deleted.
    void forget_items();
    // Gives the node (when it is visible and its parent shows) and its visible descendants
    // their items.
    void insert_items();

    std::string label;
    std::string images[image_states];
    int image_indexes[image_states] = {-1, -1, -1, -1};
    TreeItem* item = nullptr; // not owned; the control's item for this node
    bool visible = true;
    bool changed = false;
    bool masked = false;
    bool bold = false;
    bool expanded = false;
    bool selected = false;
    bool double_clicked = false;
    bool images_loaded = false;
};
