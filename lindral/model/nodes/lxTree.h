#pragma once

#include <model/nodes/cTree.h>
#include <model/nodes/cTreeNode.h>

#include <model/core/lxEventFactory.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class CLindralDoc;

// The work tree of one workplace document: a tree of work-tree nodes shown by the Work tab's
// control. Its stamp element names the document record it belongs to; a dying tree unbinds that
// record from it.
class lxTree : public cTree
{
public:
    // `document` (not owned) is the document of the view that made the tree; the stamp is the
    // active document's.
    explicit lxTree(CLindralDoc* document = nullptr);
    ~lxTree() override;

    // Builds the nodes from a description (the saved "user_node" or a fresh one): a copy made
    // by the node factory, linked to the metamodel and synchronised in, becomes the tree's top
    // level; the root takes the type "work_tree", the tree publishes "synchronize_core_event"
    // and writes the items.
    void load(sElement* description);
    // The node a path names (a chain of steps, each with "node_type" and "id", each step's first
    // member the next), walking down from the root and letting each node's object load its
    // children on the way; null when a step finds nothing.
    cTreeNode* find_node_by_path(sElement* path);
    // Has the selected process or help text printed.
    void print() override;

    CLindralDoc* get_document() const { return document; }

    // Where the bitmap of a name lies (file kind "bitmap", size 1, in the bitmap place) and
    // whether a file is there. Asked of the file system once per name for the tree's life:
    // the nodes of a kind share a few names, and a stat for each state image of each node costs
    // more than building the tree.
    struct BitmapFile
    {
        std::string path;
        bool exists = false;
    };
    const BitmapFile& find_bitmap(const std::string& name);
    // The same, asked of the file system now.
    static BitmapFile look_up_bitmap(const std::string& name);
    // The state images a bitmap name gives the tree's nodes (lxNode::load_images), kept while
    // the tree keeps its control, whose image indexes they hold; null while not known.
    const cTreeNode::StateImages* find_state_images(std::string_view name) const;
    void keep_state_images(std::string_view name, const cTreeNode::StateImages& images);
    // Also forgets the state images.
    void set_tree_ctrl(TreeControl* control) override;

private:
    CLindralDoc* document; // not owned
    std::unique_ptr<sElement> stamp_element;
    // Until the tab gives it another, the tree's and its nodes' events are stamped ones, for
    // the controllers of this tree's document.
    lxEventFactory stamped_events;
    std::unordered_map<std::string, BitmapFile> bitmaps; // by name
    struct ByText
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>{}(text);
        }
    };
    // By bitmap name, for the control the tree has.
    std::unordered_map<std::string, cTreeNode::StateImages, ByText, std::equal_to<>>
        state_images;
};
