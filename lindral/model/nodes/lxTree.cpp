/*
 * Holds one document's work tree and ties it to the tree control, the saved description and the
 * metamodel. load() builds the nodes in a temporary holder, prepares them there and moves them to
 * the top level; find_node_by_path() and print() then work on that tree. Bitmap files stay known
 * as long as the tree lives, state images only as long as its control stays the same.
 */
#include <model/nodes/lxTree.h>

#include <model/nodes/TreeControl.h>

#include <model/nodes/lxFilter.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxNodeFactory.h>
#include <model/nodes/pxbObjectCalls.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/DocumentCore.h>
#include <model/core/DocumentStamper.h>
#include <model/core/RecursiveMetaLinker.h>
#include <model/core/lxEvent.h>
#include <model/core/sElementCopier.h>
#include <model/places/lxPlace.h>
#include <model/text/lxFileName.h>

#include <filesystem>

namespace {

class SyncIn : public sElementFunction
{
public:
    void process(sElement* element) override { element->sync_in(); }
};

sType type_named(const sValue& name)
{
    return name.is_empty() ? sType() : sType(name.get_pointer());
}

// The last node, searching the whole tree backwards, that is selected and a work-tree node.
cTreeNode* last_selected(sElement* element)
{
    // A child's subtree is searched before the child itself, since descendants come later in
    // document order: with a node and its child both selected, the child is returned.
    for (int i = element->get_n_members() - 1; i >= 0; --i) {
        sElement* child = element->get_member(i);
        if (cTreeNode* below = last_selected(child))
            return below;
        if (static_cast<long>(child->get_value(keys::selected)) == 1 &&
            child->is_of_type(types::lx_node))
            if (auto* node = cTreeNode::of(child))
                return node;
    }
    return nullptr;
}

} // namespace

lxTree::lxTree(CLindralDoc* document)
    : document(document), stamp_element(std::make_unique<sElement>())
{
    DocumentStamper::stamp_with_active(stamp_element.get());
    set_factory(&stamped_events);
}

lxTree::~lxTree()
{
    // The items go while the events their nodes publish can still be made and stamped.
    if (TreeControl* shown = get_control()) {
        set_tree_ctrl(nullptr);
        shown->forget_tree(this);
    }
    if (DocumentCore* core = document_core().get())
        core->release_tree(stamp_element.get(), this);
}

void lxTree::load(sElement* description)
{
    const lxNode::FilterFinder& finder = lxNode::filter_finder().get();
    if (lxFilter* filter = finder ? finder(stamp_element.get()) : nullptr)
        filter->ensure_loaded();
    if (!description)
        return;
    sElement* root = get_root();
    sElement holder;
    // The copies hang below the holder until they are moved, so it takes over the root's fallback,
    // or the metamodel when the root has none.
    holder.set_post_fallback(root->get_post_fallback() ? root->get_post_fallback()
                                                       : metamodel().get());
    lxNodeFactory factory;
    sElementCopier copier(&holder, &factory);
    description->apply_and_recurse(copier);
    // Linking comes before sync_in(), in which process-browser nodes add the children the
    // metamodel declares for them.
    RecursiveMetaLinker linker(nullptr);
    holder.recurse(linker);
    SyncIn sync_in;
    holder.recurse(sync_in);
    // Each pass must take member 0 out of the holder, by moving or deleting it, or the loop would
    // not end. A copy that is no tree node is dropped here.
    while (holder.get_n_members() > 0) {
        sElement* top = holder.get_member(0);
        if (auto* node = cTreeNode::of(top))
            add_top_node(node);
        else
            delete top;
    }
    root->set_type(types::work_tree);
    publish_event(types::synchronize_core_event);
    sync(0);
}

cTreeNode* lxTree::find_node_by_path(sElement* path)
{
    sElement* current = get_root();
    // The first step is looked up below the root and does not name the root itself. For the path
    // A, B the walk finds A, expands A's object, then finds B and returns it, as step B has no
    // members. A null path gives null.
    for (sElement* step = path; current && step; step = step->get_member(0)) {
        sType type = type_named(step->get_value(keys::node_type));
        // A step naming a special kind of help is looked up as plain help_node.
        if (type.is_of_type(types::help_node))
            type = types::help_node;
        if (current->is_of_type(types::lx_node))
            if (auto* node = dynamic_cast<lxNode*>(current))
                if (auto* object = dynamic_cast<CoreObject*>(node->get_core_object()))
                    static_cast<void>(node->expand_object(object));
        current = current->find_member(keys::id, step->get_value(keys::id), type, 0);
        if (step->get_n_members() == 0)
            return cTreeNode::of(current);
    }
    return nullptr;
}

void lxTree::print()
{
    auto* node = dynamic_cast<lxNode*>(last_selected(get_root()));
    if (!node)
        return;
    if (node->is_of_type(types::help_node)) {
        sAttributes* object = node->get_core_object();
        if (!object)
            return;
        // A help text never opened is not in the cache yet: the object fetches it first, once.
        if (pxbObjectCalls* calls = pxb_object_calls().get())
            static_cast<void>(calls->fetch_help_text(object));
        lxEvent event(types::print_helptext_event);
        static_cast<void>(event.set_value(keys::pathname, object->get_value(keys::pathname)));
        static_cast<void>(event.set_value(keys::description, object->get_value(keys::description)));
        publish(event);
    } else if (node->is_of_type(types::process_node)) {
        lxEvent event(types::print_process);
        publish(event);
    }
}

const lxTree::BitmapFile& lxTree::find_bitmap(const std::string& name)
{
    if (const auto found = bitmaps.find(name); found != bitmaps.end())
        return found->second;
    // A name without a file is remembered too, so a bitmap added later goes unnoticed here. The
    // returned reference stays valid when the map grows, as unordered_map does not move its
    // elements.
    return bitmaps.emplace(name, look_up_bitmap(name)).first->second;
}

lxTree::BitmapFile lxTree::look_up_bitmap(const std::string& name)
{
    BitmapFile file;
    lxFileName file_name(name.c_str(), "bitmap", 1);
    file.path = lxPlace(file_name.get_path(), "bitmap").get_path();
    std::error_code error;
    file.exists = !file.path.empty() && std::filesystem::exists(file.path, error);
    return file;
}

const cTreeNode::StateImages* lxTree::find_state_images(std::string_view name) const
{
    const auto found = state_images.find(name);
    return found == state_images.end() ? nullptr : &found->second;
}

void lxTree::keep_state_images(std::string_view name, const cTreeNode::StateImages& images)
{
    state_images.insert_or_assign(std::string(name), images);
}

void lxTree::set_tree_ctrl(TreeControl* control)
{
    // Setting the same control again keeps the images. With another control their indexes would no
    // longer fit, so they go, and pointers handed out by find_state_images() end with them.
    if (control != get_tree_ctrl())
        state_images.clear();
    cTree::set_tree_ctrl(control);
}
