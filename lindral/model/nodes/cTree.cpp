/*
 * Turns the control's notifications, which carry only ids, into calls on nodes, and passes
 * selection, expansion and writes from the model to the control. Nodes enter through
 * add_top_node() or the root's insert methods; registration maps their id and sets the back
 * pointer through which they reach the control. The map, the selection and the control own nothing
 * here, so the destructor first takes the items out of the control, then cuts the back pointers,
 * and only then lets the root destroy the nodes. Events come from the factory, with a plain sEvent
 * as the fallback.
 */
#include <model/nodes/cTree.h>

#include <model/nodes/TreeControl.h>
#include <model/nodes/cNodeRefResetter.h>
#include <model/nodes/cTreeNode.h>
#include <model/nodes/cTreeNodeExpander.h>
#include <model/nodes/cTreeNodeRegister.h>
#include <model/nodes/cTreeNodeSyncer.h>
#include <model/nodes/sFinder.h>

#include <model/bus/sEvent.h>

#include <kesto/sElementFactory.h>

namespace {

int answer(bool result)
{
    return result ? 1 : 0;
}

} // namespace

// Unbinds every node it visits from its tree without touching the tree, which is dying.
class cTree::Releaser : public sElementFunction
{
public:
    void process(sElement* element) override
    {
        // With a null tree the node's destructor returns at once, so it neither deletes items nor
        // unregisters itself.
        if (auto* node = cTreeNode::of(element))
            node->tree = nullptr;
    }
};

// The untyped root. Top-level nodes also arrive through the element interface (copies built
// under it, moves back into it), so it registers what it takes in as a node does.
class cTree::Root : public sElement
{
public:
    explicit Root(cTree* tree) : tree(tree) {}

    int insert(sElement* child) override
    {
        const int result = sElement::insert(child);
        // Zero means the child was taken in; a refused child must not reach the id map.
        if (result == 0)
            enter(child);
        return result;
    }
    int insert_at(sElement* child, int index) override
    {
        const int result = sElement::insert_at(child, index);
        if (result == 0)
            enter(child);
        return result;
    }

private:
    void enter(sElement* child)
    {
        // The child may bring a subtree built elsewhere, so the whole of it is registered.
        if (auto* node = cTreeNode::of(child)) {
            cTreeNodeRegister registrar(true, tree);
            node->apply_and_recurse(registrar);
        }
    }

    cTree* tree; // not owned; owns this root
};

cTree::cTree() : root(std::make_unique<Root>(this)) {}

cTree::~cTree()
{
    // Kept aside because the next call clears `control`, and forget_tree() must come after the
    // items are deleted.
    TreeControl* last = control;
    // In a destructor this virtual call runs cTree's own version, even if a derived class
    // overrides it.
    set_tree_ctrl(nullptr);
    if (last)
        last->forget_tree(this);
    release_nodes();
    selected = nullptr;
}

void cTree::release_nodes()
{
    // Goes through the root's members and not the id map, so that a node missing from the map is
    // unbound too.
    for (int i = 0; i < root->get_n_members(); ++i) {
        Releaser releaser;
        root->get_member(i)->apply_and_recurse(releaser);
    }
    id_map.clear();
}

void cTree::set_tree_ctrl(TreeControl* next)
{
    // Without this return, setting the same control again would delete and rebuild all its items.
    if (next == control)
        return;
    if (control)
        for (int i = 0; i < root->get_n_members(); ++i)
            if (auto* node = cTreeNode::of(root->get_member(i))) {
                if (node->item)
                    control->delete_item(node->item);
                // The items below went with the top one. Clearing their handles also makes
                // needs_update() true for visible nodes, so the sync at the end writes them into
                // the next control.
                cNodeRefResetter resetter;
                node->apply_and_recurse(resetter);
            }
    control = next;
    if (control)
        sync(0);
}

void cTree::register_node(cTreeNode* node)
{
    // An id already mapped keeps its node, and the node passed in keeps the tree it had;
    // registering a node twice changes nothing.
    if (!node || !id_map.try_emplace(node->get_id(), node).second)
        return;
    node->tree = this;
}

void cTree::unregister_node(cTreeNode* node)
{
    if (!node)
        return;
    id_map.erase(node->get_id());
    // Only a binding to this tree is cut; a node bound to another one keeps it.
    if (node->tree == this)
        node->tree = nullptr;
    // A node leaving the tree can no longer be its selection.
    if (selected == node)
        selected = nullptr;
}

void cTree::expand(long id)
{
    if (cTreeNode* node = find_node(id)) {
        node->expand_all();
        return;
    }
    // An id without a node, -1 included, ends up here; this path skips the question that
    // expand_all() may ask.
    cTreeNodeExpander expander(true);
    for (int i = 0; i < root->get_n_members(); ++i)
        root->get_member(i)->apply_and_recurse(expander);
}

void cTree::collapse(long id)
{
    if (cTreeNode* node = find_node(id)) {
        node->collapse_all();
        return;
    }
    cTreeNodeExpander collapser(false);
    for (int i = 0; i < root->get_n_members(); ++i)
        root->get_member(i)->apply_and_recurse(collapser);
}

void cTree::add_top_node(cTreeNode* node)
{
    if (!node)
        return;
    // The qualified call bypasses Root::insert(), which would already register the subtree before
    // the pass below does.
    static_cast<void>(root->sElement::insert(node));
    cTreeNodeRegister registrar(true, this);
    node->apply_and_recurse(registrar);
}

void cTree::create_shortcut(long id)
{
    if (cTreeNode* node = find_node(id))
        node->create_shortcut();
}

cTreeNode* cTree::find_node(long id)
{
    // Node ids count up from 1, so -1 can stand for no node.
    if (id == -1)
        return nullptr;
    const auto found = id_map.find(id);
    return found == id_map.end() ? nullptr : found->second;
}

void cTree::sync(int flag)
{
    if (!root)
        return;
    // Uses apply() and not apply_and_recurse(), because the syncer itself decides how far to
    // descend.
    cTreeNodeSyncer syncer(flag);
    for (int i = 0; i < root->get_n_members(); ++i)
        root->get_member(i)->apply(syncer);
}

int cTree::on_double_click(long id)
{
    // A late notification for a node that has gone finds nothing and gives 0, the same answer as a
    // handler that returned false.
    cTreeNode* node = find_node(id);
    return node ? answer(node->on_double_click()) : 0;
}

int cTree::on_begin_drag(long id)
{
    cTreeNode* node = find_node(id);
    return node ? answer(node->on_begin_drag()) : 0;
}

int cTree::on_expanding(long id)
{
    cTreeNode* node = find_node(id);
    return node ? answer(node->on_expanding()) : 0;
}

int cTree::on_expanded(long id)
{
    cTreeNode* node = find_node(id);
    return node ? answer(node->on_expanded()) : 0;
}

int cTree::on_collapsing(long id)
{
    cTreeNode* node = find_node(id);
    return node ? answer(node->on_collapsing()) : 0;
}

int cTree::on_collapsed(long id)
{
    cTreeNode* node = find_node(id);
    return node ? answer(node->on_collapsed()) : 0;
}

int cTree::on_sel_changed(long new_id, long old_id)
{
    cTreeNode* node = find_node(new_id);
    return node ? answer(node->on_sel_changed(find_node(old_id))) : 0;
}

int cTree::on_deleted(long id)
{
    cTreeNode* node = find_node(id);
    return node ? answer(node->on_deleted()) : 0;
}

int cTree::on_returned(long id)
{
    cTreeNode* node = find_node(id);
    return node ? answer(node->on_returned()) : 0;
}

sElement* cTree::get_root() const
{
    return root.get();
}

void cTree::select_node(cTreeNode* node)
{
    if (node == selected)
        return;
    if (selected)
        static_cast<void>(selected->deselect());
    // Set before select(), which makes the control select the item: should the control report that
    // back through on_sel_changed(), the test at the top finds the node already selected and the
    // round ends.
    selected = node;
    if (node)
        static_cast<void>(node->select());
}

void cTree::set_focus()
{
    if (control)
        control->set_focus();
}

void cTree::show(bool flag)
{
    if (control)
        control->show(flag);
}

void cTree::redraw()
{
    if (control)
        control->redraw();
}

bool cTree::contains(const cTreeNode* node) const
{
    return node && id_map.contains(node->get_id());
}

void cTree::map_add(long id, cTreeNode* node)
{
    // Touches the map alone: unlike register_node() it does not set the node's tree. An id already
    // mapped keeps its node.
    static_cast<void>(id_map.try_emplace(id, node));
}

void cTree::map_remove(long id)
{
    id_map.erase(id);
}

Service<sElement*>& cTree::metamodel()
{
    static Service<sElement*> definitions;
    return definitions;
}

sEvent* cTree::make_event(sElementFactory* factory, const sType& type)
{
    if (!factory)
        return new sEvent(type);
    // Stays null when the search finds nothing; the factory is then called without a definition.
    // Each call searches anew, while create_event() remembers what it found.
    sElement* definition = nullptr;
    if (sElement* model = metamodel().get()) {
        sFinder finder(&definition, type, -1);
        model->apply_and_recurse(finder);
    }
    sElement* made = factory->create_element(type, definition, 0);
    if (auto* event = dynamic_cast<sEvent*>(made))
        return event;
    // Reached with an element that is no event, or with null, for which delete does nothing; the
    // caller gets a plain event either way.
    delete made;
    return new sEvent(type);
}

sEvent* cTree::create_event(const sType& type)
{
    if (!element_factory)
        return new sEvent(type);
    sElement* made = element_factory->create_element(type, find_definition(type), 0);
    if (auto* event = as_event(made))
        return event;
    delete made;
    return new sEvent(type);
}

sElement* cTree::find_definition(const sType& type)
{
    sElement* model = metamodel().get();
    // The remembered definitions point into the metamodel they were found in, so they are dropped
    // as soon as another one is installed, or none.
    if (model != searched_metamodel) {
        definitions.clear();
        searched_metamodel = model;
    }
    if (!model)
        return nullptr;
    // A std::string must not be built from a null pointer, so a type without a name is filed under
    // the empty string.
    const char* type_name = type;
    const std::string name = type_name ? type_name : "";
    if (const auto found = definitions.find(name); found != definitions.end())
        return found->second;
    sElement* definition = nullptr;
    sFinder finder(&definition, type, -1);
    model->apply_and_recurse(finder);
    // A failed search is stored as null too, so a type without a definition costs one walk over
    // the metamodel and not one per event.
    definitions.emplace(name, definition);
    return definition;
}
