#pragma once

#include <model/nodes/TreeControl.h>

#include <shell/CFont.h>
#include <shell/lxImageList.h>

#include <QIcon>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeWidget>

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class cTree;
class cTreeNode;

// The tree-view control in which a tree shows its nodes. Each item carries its node's id, and
// whatever happens to an item reaches a node only as a call of the tree by that id, so that an
// item whose node is gone (or hidden) reaches nothing. The user's expansions ask the node first
// and are refused when it answers 0; selections made from the keyboard act only once they have
// stayed for the double-click interval.
class cTreeCtrl : public QTreeWidget, public TreeControl
{
    Q_OBJECT

public:
    // Where a point lies in the control, the way a tree view reports it.
    enum class Zone
    {
        nowhere,   // on no item
        indent,    // left of an item's button
        button,    // on the expand button of an item that shows one
        icon,      // on the item's image
        label,     // on the item's text
        right,     // in the item's row, right of its text
    };

    explicit cTreeCtrl(QWidget* parent = nullptr);
    // Takes its items back from the tree first, so that no node keeps one.
    ~cTreeCtrl() override;

    // Shows the tree (not owned; null for none) and becomes its control.
    void set_tree(cTree* tree);

    // Runs command `id` (Expand All, Collapse All, Print on the selected item, under a wait
    // cursor); false for an id that is not the control's, which then goes on to its frame.
    virtual bool OnCommand(int id);

    // The node of an item of this control; null for none or when its node is gone.
    cTreeNode* node_of(QTreeWidgetItem* item) const;
    // The node id an item carries; -1 for none.
    static long id_of(QTreeWidgetItem* item);
    // The item that shows the node with the id; null when none does.
    QTreeWidgetItem* item_of(long id) const;

    // The zone of a viewport point and the item in whose row it lies (null: none).
    std::pair<Zone, QTreeWidgetItem*> hit_test(const QPoint& point) const;
    // The viewport rectangles of an item's expand button, image and text; empty when the item
    // has no rectangle (it lies in a collapsed branch).
    QRect button_rect(QTreeWidgetItem* item) const;
    QRect icon_rect(QTreeWidgetItem* item) const;
    QRect label_rect(QTreeWidgetItem* item) const;
    // Node menus are shown with the control, as a QWidget*, for their window.

    // Whether a selection waits for the selection timer.
    bool selection_pending() const { return selection_timer.isActive(); }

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
    void begin_writes() override;
    void end_writes() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions actions) override;

private:
    // The style's view of the item's row, for the icon and label rectangles.
    QStyleOptionViewItem item_option(QTreeWidgetItem* item, const QRect& row) const;
    // Asks the item's node whether it may expand (collapse), and when it may, does so and tells
    // it. The item is found again by id afterwards: the node may have hidden it meanwhile.
    bool request_expansion(QTreeWidgetItem* item, bool expand);
    // Expands the item and every item below it, each asked first.
    void expand_subtree(long id);
    void on_current_item_changed(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void on_selection_timer();
    // From the keyboard without a point.
    void show_context_menu(const QPoint* point);
    void forget_items(QTreeWidgetItem* item);
    void set_expanded_flag(const QModelIndex& index, bool flag);
    void write_values(QTreeWidgetItem* item, cTreeNode* node);
    QIcon icon_for(int index, bool masked);
    // Puts the item into the view under `parent` (null: at the top), right after `after` (null:
    // as the first).
    void attach(QTreeWidgetItem* item, QTreeWidgetItem* parent, QTreeWidgetItem* after);
    // Shows the items held back during writes, in the order they came, each with its subtree.
    void attach_held_items();

    // An item written while the writes are open whose parent the view shows: it joins the view
    // when they end, with the items written below it meanwhile, which then cost the model no
    // insertion of their own.
    struct HeldItem
    {
        QTreeWidgetItem* item;   // owned until attached
        QTreeWidgetItem* parent; // null: at the top
        QTreeWidgetItem* after;  // null: as the first
    };
    std::vector<HeldItem> held_items;
    int open_writes = 0;

    cTree* tree = nullptr; // not owned
    lxImageList image_list;
    int marker_index = -1; // the overlay of masked items in the image list
    std::map<std::pair<int, bool>, QIcon> icons;
    struct NameHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const
        {
            return std::hash<std::string_view>{}(name);
        }
    };
    // The image list's indexes by file name.
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> image_indexes;
    CFont app_font;
    QFont bold_font; // the control's font in bold
    QTimer selection_timer;
    bool mouse_click_pending = false;
    bool context_menu_pending = false;
    bool swallow_release = false; // the press was on a button, which the control handled
    bool redraw_pending = false;
    long pending_new_id = -1;
    long pending_old_id = -1;
};
