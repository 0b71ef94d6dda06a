/*
 * Keeps a node's state (text, images, visibility, expansion, selection) in step with its item in
 * the control. Most changes only mark the node; update() or a syncer pass later writes marked
 * visible nodes, and an item is created only once the parent node has one. Inserting, removing and
 * hiding act on whole subtrees, because deleting one item takes those below it along. The user's
 * actions arrive through cTree as on_ calls, which publish events and, for expansion and
 * selection, change state and rewrite items. A node without a tree or control keeps its state but
 * writes nothing.
 */
#include <model/nodes/cTreeNode.h>

#include <model/core/Attributes.h>
#include <model/nodes/CachedCast.h>
#include <model/nodes/TreeControl.h>
#include <model/nodes/cNodeRefResetter.h>
#include <model/nodes/cTree.h>
#include <model/nodes/cTreeNodeExpander.h>
#include <model/nodes/cTreeNodeNotifier.h>
#include <model/nodes/cTreeNodeRegister.h>
#include <model/nodes/cTreeNodeSyncer.h>

#include <model/bus/Vocabulary.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <platform/Prompt.h>

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace {

// Never reused: the ids are the items' values in the control, and a late notification for a
// dead node must not reach a newer one.
int next_node_id = 0;

void set_flag_attribute(cTreeNode* node, const sKey& key, bool flag)
{
    set_attribute(node, key, sValue(long(flag ? 1 : 0)));
}

// One copy of each image path for the process, kept to its end: nodes point to them.
const std::string& interned(std::string_view path)
{
    // The transparent hash and comparison let find() take the string_view as it is, so looking up
    // a known path builds no string.
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>{}(text);
        }
    };
    // An unordered_set does not move its elements when it grows, so pointers to the paths stay
    // valid. The set is never deleted, so nodes that die during static destruction can still hold
    // them.
    static auto* paths = new std::unordered_set<std::string, Hash, std::equal_to<>>();
    if (const auto found = paths->find(path); found != paths->end())
        return *found;
    return *paths->emplace(path).first;
}

bool asks_before_expanding_all(const cTreeNode* node)
{
    return node->is_of_type(types::user_node) || node->is_of_type(types::pxb_folder_node) ||
           node->is_of_type(types::erp_root_node);
}

} // namespace

// Null for a null element and for one that is no node; the methods below use it to tell child
// nodes from other members.
cTreeNode* cTreeNode::of(sElement* element)
{
    // Each thread its own: the search thread walks trees too. Constant-initialised, so reaching
    // it costs no guard.
    thread_local CachedCast<cTreeNode> as_node;
    return as_node(element);
}

cTreeNode::cTreeNode() : id(++next_node_id) {}

cTreeNode::cTreeNode(const sType& type) : sElement(type), id(++next_node_id) {}

cTreeNode::~cTreeNode()
{
    // The tree is null once remove_node() has taken the node out or while the tree itself is
    // dying; there is then nothing to withdraw.
    if (!tree)
        return;
    // The item goes first, because get_control() needs `tree`, which unregister_node() clears.
    if (item) {
        if (TreeControl* control = get_control())
            control->delete_item(item);
        // The control has dropped the items of the whole subtree. Without this pass each child's
        // destructor would hand its stale item to delete_item() again.
        cNodeRefResetter resetter;
        apply_and_recurse(resetter);
    }
    // The children die after this body, each leaving the tree on its own.
    tree->unregister_node(this);
}

// This and the next three overrides send child nodes to the node methods, so that callers of the
// plain element interface also get registration and item handling. Other elements become ordinary
// members.
int cTreeNode::insert(sElement* child)
{
    auto* node = cTreeNode::of(child);
    if (!node)
        return sElement::insert(child);
    insert_node(node);
    return 0;
}

int cTreeNode::insert_at(sElement* child, int index)
{
    auto* node = cTreeNode::of(child);
    if (!node)
        return sElement::insert_at(child, index);
    insert_node_at(node, index);
    return 0;
}

int cTreeNode::remove(sElement* child)
{
    auto* node = cTreeNode::of(child);
    if (!node)
        return sElement::remove(child);
    remove_node(node);
    return 0;
}

int cTreeNode::destroy(sElement* child)
{
    auto* node = cTreeNode::of(child);
    if (!node)
        return sElement::destroy(child);
    destroy_node(node);
    return 0;
}

void cTreeNode::set_masked(bool flag)
{
    masked = flag;
    set_changed();
    // The flag is held twice, as a member and as an attribute, and both must change together.
    set_flag_attribute(this, keys::masked, flag);
}

void cTreeNode::set_image(int image_state, const char* file_path)
{
    if (image_state < 0 || image_state >= image_states)
        return;
    // A null or empty path clears the image of this state.
    images[image_state] = file_path && *file_path ? &interned(file_path) : nullptr;
    TreeControl* control = get_control();
    // The index belongs to the control bound at this moment; without one it is -1.
    image_indexes[image_state] = control && file_path ? control->get_image_index(file_path) : -1;
}

void cTreeNode::set_text(const std::string& text)
{
    label = text;
    set_changed();
}

void cTreeNode::set_bold(bool flag)
{
    bold = flag;
    set_changed();
}

void cTreeNode::insert_node(cTreeNode* child)
{
    if (sElement::insert(child) != 0)
        return;
    // Noted as the starting point for index_in_parent().
    child->position = get_n_members() - 1;
    // Without a tree nothing is registered yet; that happens for the whole subtree when an
    // ancestor enters one.
    if (tree) {
        cTreeNodeRegister registrar(true, tree);
        child->apply_and_recurse(registrar);
    }
    // The parent is marked because a new child can change its children flag. The child needs no
    // mark: having no item is enough for needs_update().
    set_changed();
}

void cTreeNode::insert_node_at(cTreeNode* child, int index)
{
    if (sElement::insert_at(child, index) != 0)
        return;
    // Only a hint, which index_in_parent() corrects if it is off. With 3 members after the
    // insertion, index 7 is noted as 2 and index -1 as 0.
    child->position = std::clamp(index, 0, get_n_members() - 1);
    if (tree) {
        cTreeNodeRegister registrar(true, tree);
        child->apply_and_recurse(registrar);
    }
    set_changed();
}

void cTreeNode::remove_node(cTreeNode* child)
{
    // The order matters: the control is reached through the child's tree, so the item is deleted
    // before the registrar below unbinds the subtree.
    if (child->item) {
        if (TreeControl* control = child->get_control())
            control->delete_item(child->item);
    }
    cNodeRefResetter resetter;
    child->apply_and_recurse(resetter);
    if (cTree* owner = child->tree) {
        cTreeNodeRegister registrar(false, owner);
        child->apply_and_recurse(registrar);
    }
    child->set_changed();
    // From here on the child belongs to the caller; destroy_node() deletes it.
    static_cast<void>(sElement::remove(child));
}

void cTreeNode::destroy_node(cTreeNode* child)
{
    remove_node(child);
    delete child;
}

bool cTreeNode::expand()
{
    // The control's expand_item() does not ask the node, so the two handlers are called here, one
    // on each side of it.
    on_expanding();
    // The expansion handlers may have hidden the node, and so deleted its item.
    if (visible && item)
        if (TreeControl* control = get_control())
            control->expand_item(item, true);
    on_expanded();
    return true;
}

bool cTreeNode::collapse()
{
    on_collapsing();
    if (visible && item)
        if (TreeControl* control = get_control())
            control->expand_item(item, false);
    on_collapsed();
    return true;
}

bool cTreeNode::toggle()
{
    // Only the member flips here. toggle_item() makes the control ask and tell the node as it does
    // for the user, and those handlers set the state and the attributes.
    expanded = !expanded;
    set_changed();
    if (visible && item)
        if (TreeControl* control = get_control())
            control->toggle_item(item);
    return true;
}

void cTreeNode::expand_all()
{
    if (asks_before_expanding_all(this)) {
        Prompt question = Prompt::YesNo("", cResString(string_ids::ExpandWholeTree).get_text());
        // No is the default button, and any answer but Yes leaves the tree as it is.
        question.SetDefaultId(IDNO);
        if (question.DoModal() != IDYES)
            return;
    }
    cTreeNodeExpander expander(true);
    apply_and_recurse(expander);
}

void cTreeNode::collapse_all()
{
    cTreeNodeExpander collapser(false);
    apply_and_recurse(collapser);
}

void cTreeNode::show()
{
    if (!item)
        return;
    select();
    ensure_visible();
}

bool cTreeNode::needs_update()
{
    // A hidden node needs no update whatever has changed; a visible one without an item needs it
    // even when unchanged.
    return visible && (changed || !item);
}

void cTreeNode::update(int flag)
{
    if (tree && needs_update())
        update_item(tree, flag);
    // Cleared even if nothing was written: a node that got no item still needs an update, because
    // the missing item alone is reason enough.
    changed = false;
}

bool cTreeNode::on_double_click()
{
    const bool result = on_left_double_click();
    // Set after the event, so subscribers still see the previous value.
    double_clicked = true;
    return result;
}

bool cTreeNode::on_left_double_click()
{
    publish_event(types::node_left_double_click_event);
    return true;
}

bool cTreeNode::on_begin_drag()
{
    publish_event(types::drag_xml_event);
    return true;
}

bool cTreeNode::on_expanding()
{
    // Mark and state come before the event, so subscribers meet the node already expanded. The
    // item itself is written by on_expanded(), after they have had their chance to change the
    // node.
    set_changed();
    set_expanded_state(true);
    publish_event(types::node_expanding_event);
    return true;
}

bool cTreeNode::on_expanded()
{
    update(0);
    redraw_if_visible();
    publish_event(types::node_expanded_event);
    return true;
}

bool cTreeNode::on_collapsing()
{
    set_changed();
    set_expanded_state(false);
    publish_event(types::node_collapsing_event);
    return true;
}

bool cTreeNode::on_collapsed()
{
    update(0);
    redraw_if_visible();
    publish_event(types::node_collapsed_event);
    return true;
}

bool cTreeNode::on_sel_changed(cTreeNode* previous)
{
    const bool result = on_selected();
    // A false answer leaves the former selection in place. Otherwise the tree deselects the former
    // node and calls select() on this one.
    if (result && tree)
        tree->select_node(this);
    return result;
}

bool cTreeNode::on_selected()
{
    for (int i = 0; i < get_n_members(); ++i)
        if (auto* child = cTreeNode::of(get_member(i))) {
            // Marked first, since update() passes over a child that has an item and no change.
            child->set_changed();
            child->update(0);
        }
    publish_event(types::node_selected_event);
    return true;
}

bool cTreeNode::on_deleted()
{
    publish_event(types::node_deleted_event);
    return true;
}

bool cTreeNode::on_returned()
{
    publish_event(types::node_returned_event);
    // Comes after the event, so subscribers see the expansion as it was before the flip.
    toggle();
    return true;
}

bool cTreeNode::select()
{
    if (!item)
        return true;
    // The state is 1 for expanded plus 2 for selected: 0 collapsed, 1 expanded, 2 selected, 3
    // selected and expanded. The control picks the node's image by it, so it is written before the
    // item is selected.
    state = expanded ? 3 : 2;
    set_changed();
    update(0);
    // The update may have found the node without tree or control.
    TreeControl* control = get_control();
    if (item && control)
        control->select_item(item);
    set_flag_attribute(this, keys::selected, true);
    redraw_if_visible();
    return true;
}

bool cTreeNode::deselect()
{
    // There is no early return for a missing item as in select(): a node that lost its item must
    // still lose the selected state and attribute.
    state = expanded ? 1 : 0;
    set_flag_attribute(this, keys::selected, false);
    set_changed();
    update(0);
    return true;
}

void cTreeNode::update_item(cTree* owner, int flag)
{
    TreeControl* control = owner ? owner->get_tree_ctrl() : nullptr;
    if (!images_loaded) {
        // Set before the call, so that a load_images() leading back here does not load a second
        // time.
        images_loaded = true;
        load_images();
    }
    // The tree's root is no cTreeNode, so a top-level node keeps this null, which the control
    // takes as the top level.
    TreeItem* parent_item = nullptr;
    if (auto* parent = cTreeNode::of(get_parent())) {
        if (!parent->item)
            return; // never written before its parent
        parent_item = parent->item;
    }
    if (!control)
        return;
    if (!item) {
        // Hidden siblings hold no place in the control. With A visible, B hidden and C new, C goes
        // right after A; with no visible sibling before it, C becomes the first.
        cTreeNode* before = previous_visible_sibling();
        TreeItem* after = before ? before->item : nullptr;
        item = control->insert_item(this, parent_item, after);
        // The item stays null, so the next update tries again.
        if (!item)
            return;
    }
    control->write_item(item, this, flag);
}

void cTreeNode::set_visible(bool flag)
{
    if (visible == flag)
        return;
    set_changed();
    visible = flag;
    if (flag) {
        if (tree) {
            cTreeNodeNotifier notifier(true, tree);
            apply_and_recurse(notifier);
        }
    } else {
        // Must run before the resetter, which clears the handle that the control needs here.
        if (item)
            if (TreeControl* control = get_control())
                control->delete_item(item);
        cNodeRefResetter resetter;
        apply_and_recurse(resetter);
        if (tree) {
            cTreeNodeNotifier notifier(false, tree);
            apply_and_recurse(notifier);
        }
    }
    // The pass starts at the parent, whose children flag may have changed too; a top-level node
    // has no parent node and starts with itself.
    cTreeNode* nearest = cTreeNode::of(get_parent());
    if (!nearest)
        nearest = this;
    // The syncer descends only through nodes that need an update, so an unmarked parent would stop
    // it before it reached this node.
    nearest->set_changed();
    cTreeNodeSyncer syncer(0);
    nearest->apply(syncer);
}

TreeControl* cTreeNode::get_control() const
{
    return tree ? tree->get_tree_ctrl() : nullptr;
}

void cTreeNode::ensure_visible()
{
    if (TreeControl* control = get_control(); item && control)
        control->ensure_visible(item);
}

const std::string& cTreeNode::get_image(int image_state) const
{
    // The result is a reference, so a missing image needs an empty string that outlives the call.
    static const std::string none;
    const std::string* image =
        image_state >= 0 && image_state < image_states ? images[image_state] : nullptr;
    return image ? *image : none;
}

int cTreeNode::get_image_index(int image_state) const
{
    return image_state >= 0 && image_state < image_states ? image_indexes[image_state] : -1;
}

cTreeNode::StateImages cTreeNode::get_state_images() const
{
    // The files are pointers to interned paths, which last as long as the process, so the copy may
    // outlive this node.
    StateImages state_images;
    std::copy(std::begin(images), std::end(images), std::begin(state_images.files));
    std::copy(std::begin(image_indexes), std::end(image_indexes), std::begin(state_images.indexes));
    return state_images;
}

void cTreeNode::set_state_images(const StateImages& state_images)
{
    // Taken over without asking the control, so the indexes fit only a node shown by the control
    // they were looked up in.
    std::copy(std::begin(state_images.files), std::end(state_images.files), std::begin(images));
    std::copy(std::begin(state_images.indexes), std::end(state_images.indexes),
              std::begin(image_indexes));
}

bool cTreeNode::has_children_flag()
{
    // A node not expanded so far reports children even if it has none, so that it can be expanded
    // and its event can bring them in; afterwards only visible children count.
    return has_visible_child() || !was_expanded();
}

// A node both bold and masked gives item_bold | item_overlay_one. The mask does not depend on the
// node, so a flag that is off is reported as off and not left out.
void cTreeNode::item_state(int* item_flags, int* mask)
{
    *mask = item_state_mask;
    *item_flags = (is_bold() ? item_bold : 0) | (is_masked() ? item_overlay_one : 0);
}

void cTreeNode::set_expanded_state(bool flag)
{
    // Keeps the selected part: expanding from 2 gives 1 + 2 = 3, collapsing from 3 gives 0 + 2 =
    // 2.
    state = (flag ? 1 : 0) + (state >= 2 ? 2 : 0);
    expanded = flag;
    // Collapsing does not take this back; has_children_flag() relies on it.
    if (flag)
        was_expanded_flag = true;
    set_flag_attribute(this, keys::expanded, flag);
    set_flag_attribute(this, keys::should_children_be_written, flag);
}

int cTreeNode::index_in_parent() const
{
    const sElement* parent = get_parent();
    if (!parent)
        return -1;
    const int count = parent->get_n_members();
    // The place noted last, or one near it: insertions and removals before a node move it by a
    // few places at a time. Without a note the search starts at the end, where children arrive.
    const int hint = position >= 0 && position < count ? position : count - 1;
    // Searches outwards from the hint. With 10 members, hint 4 and the node now at 6, it tries 4,
    // then 3 and 5, then 2 and 6. It ends early once both sides have left the range.
    for (int distance = 0; distance < count; ++distance) {
        const int below = hint - distance;
        const int above = hint + distance;
        if (below < 0 && above >= count)
            break;
        for (const int at : {below, above}) {
            if (at >= 0 && at < count && parent->get_member(at) == this) {
                // The place found becomes the next hint, even though the method is const.
                position = at;
                return at;
            }
        }
    }
    return -1;
}

cTreeNode* cTreeNode::previous_visible_sibling() const
{
    sElement* parent = get_parent();
    if (!parent)
        return nullptr;
    const int at = index_in_parent();
    // An index of -1, for a node that is not among the members, starts the loop at -2, so it ends
    // at once and gives null.
    for (int i = at - 1; i >= 0; --i)
        if (auto* sibling = cTreeNode::of(parent->get_member(i));
            sibling && sibling->visible)
            return sibling;
    return nullptr;
}

bool cTreeNode::has_visible_child() const
{
    for (int i = 0; i < get_n_members(); ++i)
        if (auto* child = cTreeNode::of(get_member(i)); child && child->visible)
            return true;
    return false;
}

void cTreeNode::redraw_if_visible()
{
    TreeControl* control = get_control();
    // redraw() repaints the whole control, so it is spared when the item lies in a collapsed
    // branch.
    if (item && control && control->has_item_rect(item))
        control->redraw();
}

sEvent* cTreeNode::create_event(const sType& type)
{
    // The tree's version uses its factory and remembered definitions; without a tree there is no
    // factory, and the event is a plain one.
    return tree ? tree->create_event(type) : cTree::make_event(nullptr, type);
}
