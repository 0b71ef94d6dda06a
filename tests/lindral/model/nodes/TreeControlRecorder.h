/*
 * Records what a tree does to its control, so that tests can check the calls and the resulting
 * items without a window. Handles given to the tree are Item pointers under another type; they
 * stay valid until delete_item removes the item or one of its ancestors. Ownership and order are
 * kept apart: one flat list owns the records, while top and each item's children hold plain
 * pointers in display order. Calls that change items or the view also add a line to the log, which
 * tests read directly or through entries.
 */
#pragma once
// A tree control for the node tests: keeps its items as plain records and logs every call.

#include <model/nodes/TreeControl.h>
#include <model/nodes/cTreeNode.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class TreeControlRecorder : public TreeControl
{
public:
    struct Item
    {
        cTreeNode* node = nullptr;   // not owned
        Item* parent = nullptr;      // not owned
        std::vector<Item*> children; // owned through `items`
        std::string label;
        bool bold = false;
        bool masked = false;
        bool button = false;
        int image = -1;
        // This and the image stay at -1 until write_item first fills them, since inserting an item
        // does not write it.
        long id = -1;
        bool expanded = false;
        // Counts the calls of write_item, so a test can tell a repeated write from a single one.
        int writes = 0;
    };

    TreeItem* insert_item(cTreeNode* node, TreeItem* parent, TreeItem* after) override
    {
        auto owned = std::make_unique<Item>();
        Item* item = owned.get();
        item->node = node;
        item->parent = from(parent);
        std::vector<Item*>& list = item->parent ? item->parent->children : top;
        // Without a predecessor the item goes to the front; otherwise right behind it, so c after
        // a in "a b" gives "a c b". The predecessor must be in this same list, because the step
        // past the found place is not checked.
        auto at = after ? std::find(list.begin(), list.end(), from(after)) + 1 : list.begin();
        list.insert(at, item);
        // Moving the owner into the list does not move the Item, so the pointers and handles to it
        // stay good when the list grows.
        items.push_back(std::move(owned));
        log.push_back("insert " + node->get_text());
        return handle(item);
    }
    void write_item(TreeItem* handle_, cTreeNode* node, int flag) override
    {
        Item* item = from(handle_);
        item->label = node->get_text();
        item->bold = node->is_bold();
        item->masked = node->is_masked();
        item->button = node->has_children_flag();
        item->image = node->get_image_index(node->get_state());
        item->id = node->get_id();
        ++item->writes;
        log.push_back("write " + node->get_text());
    }
    void delete_item(TreeItem* handle_) override
    {
        Item* item = from(handle_);
        // The label is the one last written and is read before the record is destroyed; the node
        // itself is not asked.
        log.push_back("delete " + item->label);
        std::vector<Item*>& list = item->parent ? item->parent->children : top;
        // The item leaves its siblings' list first, because erase only frees records and does not
        // touch the parent's list.
        list.erase(std::find(list.begin(), list.end(), item));
        erase(item);
    }
    void select_item(TreeItem* item) override
    {
        selected = from(item);
        log.push_back("select " + selected->label);
    }
    void ensure_visible(TreeItem* item) override { log.push_back("see " + from(item)->label); }
    void expand_item(TreeItem* item, bool expand) override
    {
        from(item)->expanded = expand;
        log.push_back((expand ? "expand " : "collapse ") + from(item)->label);
    }
    void toggle_item(TreeItem* item) override
    {
        from(item)->expanded = !from(item)->expanded;
        log.push_back("toggle " + from(item)->label);
    }
    // Items lie in view when every ancestor is expanded.
    bool has_item_rect(TreeItem* handle_) override
    {
        // The walk starts at the parent, so the item's own state does not matter, and a top item
        // is in view without any check.
        for (Item* up = from(handle_)->parent; up; up = up->parent)
            if (!up->expanded)
                return false;
        return true;
    }
    void redraw() override { log.push_back("redraw"); }
    void set_focus() override { log.push_back("focus"); }
    void show(bool flag) override { log.push_back(flag ? "show" : "hide"); }
    int get_image_index(const char* file_name) override
    {
        std::string name(file_name);
        auto it = std::find(images.begin(), images.end(), name);
        // A name keeps the index it got first: two new names get 0 and 1, and asking for the first
        // again gives 0.
        if (it != images.end())
            return int(it - images.begin());
        images.push_back(name);
        return int(images.size()) - 1;
    }

    void forget_tree(cTree*) override { ++trees_forgotten; }

    // The visible items as labels, children in brackets: "a[b c] d".
    std::string shape() const { return shape(top); }
    size_t live_items() const { return items.size(); }
    // The log entries that begin with the word, in order.
    std::vector<std::string> entries(const std::string& word) const
    {
        std::vector<std::string> out;
        for (const std::string& entry : log)
            if (entry.rfind(word + " ", 0) == 0)
                out.push_back(entry);
        return out;
    }

    // Null passes through both casts as null, which insert_item relies on for an item without a
    // parent.
    static Item* from(TreeItem* item) { return reinterpret_cast<Item*>(item); }
    static TreeItem* handle(Item* item) { return reinterpret_cast<TreeItem*>(item); }

    std::vector<std::string> log;
    std::vector<std::string> images;
    Item* selected = nullptr; // not owned
    int trees_forgotten = 0;

private:
    void erase(Item* item)
    {
        // Descendants go first, while this item's list of children still exists; the list itself
        // is not changed during the loop.
        for (Item* child : item->children)
            erase(child);
        // Checked for each item of the removed subtree, so the selection does not point to a freed
        // record when an ancestor is deleted.
        if (selected == item)
            selected = nullptr;
        items.erase(std::find_if(items.begin(), items.end(),
                                 [item](const auto& p) { return p.get() == item; }));
    }
    static std::string shape(const std::vector<Item*>& list)
    {
        std::string out;
        for (const Item* item : list) {
            out += (out.empty() ? "" : " ") + item->label;
            // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
            // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
            if (!item->children.empty())
                out += "[" + shape(item->children) + "]";
#pragma GCC diagnostic pop
        }
        return out;
    }

    std::vector<Item*> top;                   // not owned
    std::vector<std::unique_ptr<Item>> items; // owns every live item
};
