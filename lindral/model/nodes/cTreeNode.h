#pragma once

#include <model/bus/sPublisher.h>

#include <kesto/sElement.h>

#include <string>

class TreeControl;
class TreeItem;
class cTree;

// A node of a navigation tree: an element (owned by its parent element like any other) and a
// publisher of the tree notifications. It keeps what its item shows (text, four state images,
// bold, masked, expanded, selected) and writes the item lazily: changes only mark it changed, and
// the next update that reaches it inserts or rewrites the item. A node reaches its control only
// through its tree; hidden nodes have no item and are out of the tree's id map, but stay
// registered with the tree.
class cTreeNode : public sElement, public sPublisher
{
public:
    static constexpr int image_states = 4;

    cTreeNode();
    explicit cTreeNode(const sType& type);
    cTreeNode(const cTreeNode&) = delete;
    cTreeNode& operator=(const cTreeNode&) = delete;
    // Deletes its item (the control takes those below it along) and leaves its tree, so that no
    // notification and no selection can reach it any more.
    ~cTreeNode() override;

    // The element as a tree node, null when it is none: what dynamic_cast gives, at a fraction
    // of its cost in the walks that ask it of every element of a tree.
    static cTreeNode* of(sElement* element);

    // Node children go through insert_node and the like; other elements are inserted plainly.
    [[nodiscard]] int insert(sElement* child) override;
    [[nodiscard]] int insert_at(sElement* child, int index) override;
    [[nodiscard]] int remove(sElement* child) override;
    [[nodiscard]] int destroy(sElement* child) override;

    virtual bool is_masked() { return masked; }
    // Drawn with overlay image 1; kept in the attribute "masked".
    virtual void set_masked(bool flag);
    // Loads the state images; the base has none.
    virtual void load_images() {}
    // Stores the image file of one state (0 to 3) and the index the control's image list gives
    // it; -1 without a control.
    virtual void set_image(int state, const char* file_path);
    // Shows the node's own menu at the screen point; the base has none.
    virtual bool show_context_menu(void* window, int x, int y) { return false; }
    virtual void set_text(const std::string& text);
    virtual std::string get_text() { return label; }
    // The label as the node holds it.
    const std::string& get_label() const { return label; }
    virtual void set_bold(bool flag);
    virtual bool is_bold() { return bold; }
    virtual bool is_selected() { return state >= 2; }
    virtual void insert_node(cTreeNode* child);
    virtual void insert_node_at(cTreeNode* child, int index);
    // Deletes the child's items and takes its subtree out of the tree, then out of this node.
    virtual void remove_node(cTreeNode* child);
    virtual void destroy_node(cTreeNode* child);
    virtual bool expand();
    virtual bool collapse();
    // Flips the expanded flag and has the control toggle the item; the control's expansion
    // notifications then record the new state.
    virtual bool toggle();
    // Expands the node and every node below it, asking first on the large trees (the user's,
    // the process browser's and the ERP root).
    virtual void expand_all();
    virtual void collapse_all();
    virtual bool is_expanded() { return expanded; }
    // Set by the first expansion and never cleared: until then the item shows an expand button,
    // since the children of many nodes are loaded only while they expand.
    virtual bool was_expanded() { return was_expanded_flag; }
    virtual void set_was_expanded(bool flag) { was_expanded_flag = flag; }
    virtual bool was_double_clicked() { return double_clicked; }
    virtual void set_double_clicked(bool flag) { double_clicked = flag; }
    // Selects the item and scrolls it into view; nothing without an item.
    virtual void show();
    // Visible, and changed or still without item.
    virtual bool needs_update();
    // Writes the item when the node has a tree and needs an update; clears the changed mark.
    virtual void update(int flag);

    // The control's notifications, dispatched by id through the tree.
    virtual bool on_double_click();
    virtual bool on_left_double_click();
    virtual bool on_begin_drag();
    virtual bool on_expanding();
    virtual bool on_expanded();
    virtual bool on_collapsing();
    virtual bool on_collapsed();
    // On success the tree makes this node its selected node.
    virtual bool on_sel_changed(cTreeNode* previous);
    virtual bool on_selected();
    virtual bool on_deleted();
    virtual bool on_returned();

    virtual void create_shortcut() {}
    virtual bool select();
    virtual bool deselect();
    // Inserts the item (after the nearest earlier visible sibling) or rewrites it; a node whose
    // parent node has no item is not written.
    virtual void update_item(cTree* tree, int flag);

    void set_changed() { changed = true; }
    bool is_changed() const { return changed; }
    // Shows or hides the node with its subtree and rewrites the nearest node that shows it.
    void set_visible(bool flag);
    // The same for a node the caller may not have (null: nothing).
    static void set_visible(cTreeNode* node, bool flag)
    {
        if (node)
            node->set_visible(flag);
    }
    bool is_visible() const { return visible; }

    int get_id() const { return id; }
    cTree* get_tree() const { return tree; }
    // The tree's control; null without a tree or a control.
    TreeControl* get_control() const;
    TreeItem* get_item() const { return item; }
    void set_item(TreeItem* handle) { item = handle; }
    void ensure_visible();

    // 0 closed, 1 expanded, 2 selected, 3 selected and expanded: picks the item's image.
    int get_state() const { return state; }
    const std::string& get_image(int state) const;
    int get_image_index(int state) const;
    // The files and image indexes of the four states together, as load_images leaves them:
    // nodes that show the same images take them from one another.
    struct StateImages
    {
        const std::string* files[image_states] = {};
        int indexes[image_states] = {-1, -1, -1, -1};
    };
    StateImages get_state_images() const;
    void set_state_images(const StateImages& state_images);
    // Whether the item shows an expand button: a visible child, or never expanded yet.
    bool has_children_flag();
    // Forgets that the images were loaded, so that the next write loads them again.
    void clear_images_loaded() { images_loaded = false; }

    // The item state flags the node sets and the mask of those it owns: bold, the overlay
    // (1 when masked) and no state image. Values as the control keeps them in stored trees.
    static constexpr int item_bold = 0x0010;
    static constexpr int item_overlay_one = 0x0100;
    static constexpr int item_state_mask = 0xFF10;
    void item_state(int* item_flags, int* mask);

    void set_expanded_state(bool flag);
    cTreeNode* previous_visible_sibling() const;
    // The node's index among its parent's members; -1 without a parent.
    int index_in_parent() const;
    bool has_visible_child() const;
    // Redraws the control at once when the item is on screen.
    void redraw_if_visible();

protected:
    friend class cTree;

    // Made by the tree's factory over the metamodel's definition of the type, so that events
    // carry what the metamodel gives them; a plain event without one.
    sEvent* create_event(const sType& type) override;

    int id;
    std::string label;
    bool bold = false;
    bool changed = true;
    bool visible = true;
    bool double_clicked = false;
    bool expanded = false;
    bool was_expanded_flag = false;
    TreeItem* item = nullptr; // not owned; the control's item, null while there is none
    bool masked = false;
    // Interned: the nodes of a tree share a few image files. Null: no image.
    const std::string* images[image_states] = {};
    int image_indexes[image_states] = {-1, -1, -1, -1};
    int state = 0;
    cTree* tree = nullptr; // not owned; the tree the node is registered with
    bool images_loaded = false;
    // Where the node stood among its parent's members when last looked up; checked before use.
    mutable int position = -1;
};
