/*
 * Ties a tree node to the core object it stands for. Expanding a node loads the object's children,
 * filters them where asked, and then writes the items, in that order. Opening a node expands it
 * and publishes the activation event that its object makes; dragging and shortcuts wrap the same
 * event in one of their own. Values flow from the object to the node through the copy methods, and
 * the metamodel's definition of the node says which temporary children it gets. The filter and the
 * menu are reached through services that may be unset.
 */
#include <model/nodes/lxNode.h>

#include <model/core/Attributes.h>
#include <model/nodes/cTree.h>
#include <model/nodes/cTreeNodeSyncer.h>
#include <model/nodes/lxFilter.h>
#include <model/nodes/lxNodeFactory.h>
#include <model/nodes/lxTree.h>

#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/core/CoreObject.h>
#include <model/core/FactoryMade.h>
#include <model/core/RecursiveMetaLinker.h>
#include <model/core/sAttributeSynchronizer.h>
#include <model/core/sTempObjectVisitor.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <kesto/sElementWriter.h>
#include <kesto/sWritableContext.h>

#include <platform/Prompt.h>

#include <memory>
#include <typeinfo>
#include <utility>

namespace {

// Writes the elements that are not temporary objects.
class lxWriter : public sElementWriter
{
public:
    using sElementWriter::sElementWriter;
    int test(sElement* element) override
    {
        return !static_cast<bool>(element->get_value(keys::temporary_object));
    }
};

bool declares_temporary_object(const sElement* meta_child)
{
    return static_cast<long>(meta_child->get_value(keys::temporary_object)) == 1;
}

// The value of `key` becomes the source's unless neither side holds a set value.
void copy_if_set(sAttributes* source, sAttributes* target, const sKey& key)
{
    // A value set only in the target is still overwritten, so clearing it in the source reaches
    // the target too. The value is carried over as text.
    const sValue& from = source->get_value(key);
    if (!sTempObjectVisitor::is_set(from) && !sTempObjectVisitor::is_set(target->get_value(key)))
        return;
    set_attribute(target, key, sValue(from.get_string()));
}

// Asked for each node written: the class the tree nearly always has is compared before a cast
// is tried.
lxTree* work_tree_of(cTree* tree)
{
    // The null test must come first, because typeid on a dereferenced null pointer throws. A class
    // derived from lxTree fails the exact comparison and is found by the cast.
    return tree && typeid(*tree) == typeid(lxTree) ? static_cast<lxTree*>(tree)
                                                  : dynamic_cast<lxTree*>(tree);
}

// Nodes of a work tree ask their tree, which looks each name up once.
const lxTree::BitmapFile& find_bitmap(cTree* tree, const std::string& name)
{
    if (lxTree* work_tree = work_tree_of(tree))
        return work_tree->find_bitmap(name);
    // Static storage keeps the returned reference valid after the call, but the next lookup on the
    // same thread overwrites it; copy what must last longer.
    thread_local lxTree::BitmapFile looked_up;
    looked_up = lxTree::look_up_bitmap(name);
    return looked_up;
}

// Makes a node of the type with a node factory, linked and synchronised in; null when the
// factory makes no work-tree node.
lxNode* make_node(const sType& type)
{
    lxNodeFactory factory;
    return make_as<lxNode>(factory, type);
}

void link_and_sync_in(lxNode* node)
{
    RecursiveMetaLinker linker(nullptr);
    node->apply(linker);
    node->sync_in();
}

} // namespace

lxNode::lxNode() = default;

lxNode::~lxNode() = default;

void lxNode::sync_in()
{
    set_text(get_value(keys::description).get_string());
    set_expanded_state(static_cast<bool>(get_value(keys::expanded)));
}

// Does nothing without a core object. When the metamodel or its list of keys is missing, only that
// synchronisation is skipped and the temporary object values are still copied.
void lxNode::sync_out()
{
    if (!core_object)
        return;
    if (sElement* model = cTree::metamodel().get())
        if (sElement* keys_to_sync = model->get_member(types::sync_attrs)) {
            sAttributeSynchronizer synchronizer(core_object, this);
            keys_to_sync->loop(synchronizer);
        }
    set_temp_object_values();
}

void lxNode::do_write(sWritableContext* context, iostage stage, void* cookie)
{
    // Only the children stage differs from the base: the writer's test leaves temporary objects
    // out, so they are not stored with the node.
    if (stage != io_children) {
        sElement::do_write(context, stage, cookie);
        return;
    }
    context->indent();
    lxWriter writer(context);
    loop(writer);
    context->unindent();
}

void lxNode::set_masked(bool flag)
{
    cTreeNode::set_masked(flag);
    if (core_object)
        set_attribute(core_object, keys::masked, sValue(long(flag ? 1 : 0)));
}

void lxNode::load_images()
{
    const char* bitmap = get_value(keys::bitmap).get_string();
    if (!*bitmap)
        return;
    // The nodes of a work tree share a few names: each name's images are found once.
    lxTree* work_tree = work_tree_of(get_tree());
    if (work_tree)
        if (const StateImages* known = work_tree->find_state_images(bitmap)) {
            set_state_images(*known);
            return;
        }
    const std::string name = bitmap;
    // Copied, not referenced, because outside a work tree the lookups in the loop below overwrite
    // the shared result.
    const std::string fallback = find_bitmap(get_tree(), name).path;
    // Ordered by state number: a bitmap "doc" is looked up as "doc", "docx", "docs" and "docsx"
    // for closed, expanded, selected, and selected and expanded. A state whose file does not exist
    // takes the path of "doc".
    static const char* const suffixes[image_states] = {"", "x", "s", "sx"};
    for (int state = 0; state < image_states; ++state)
        set_state_image(state, name + suffixes[state], fallback);
    // Kept only after all four states are set, since other nodes with this bitmap name take the
    // whole set without any lookup.
    if (work_tree)
        work_tree->keep_state_images(name, get_state_images());
}

void lxNode::set_state_image(int image_state, const std::string& name, const std::string& fallback)
{
    const lxTree::BitmapFile& file = find_bitmap(get_tree(), name);
    set_image(image_state, file.exists ? file.path.c_str() : fallback.c_str());
}

bool lxNode::show_context_menu(void* window, int x, int y)
{
    if (const MenuShower& shower = menu_shower().get())
        shower(this, window, x, y);
    return true;
}

// An end node counts as expanded from the start, so it shows no expand button unless it has a
// visible child.
bool lxNode::was_expanded()
{
    // The flag first: the end-node attribute is looked up for each write of the item.
    return cTreeNode::was_expanded() || is_end_node();
}

void lxNode::show()
{
    // The warning is modal and comes first; the base is still called once the user has closed it.
    if (core_object && static_cast<long>(core_object->get_value(keys::filtered)) == 1 &&
        (is_of_type(types::manual_node) || is_of_type(types::support_app_node))) {
        static_cast<void>(
            Prompt::Message("", cResString(string_ids::ShortcutItemFilteredOut).get_text(),
                            Prompt::Icon::warning)
                .DoModal());
    }
    cTreeNode::show();
}

bool lxNode::on_begin_drag()
{
    publish_with_activation(types::drag_xml_event);
    return true;
}

void lxNode::create_shortcut()
{
    publish_with_activation(types::create_shortcut_event);
}

bool lxNode::on_expanding()
{
    return expand_with_object(/*filtered=*/true, /*mark_changed=*/true);
}

namespace {

// The node whose object is loading now; the UI thread's loads nest.
thread_local lxNode* asking_node = nullptr;

} // namespace

// Records this node as the asking one for the duration of the load. The destructor puts the outer
// node back even when the load throws, so nested loads unwind in order.
int lxNode::expand_object(CoreObject* object)
{
    struct Asking
    {
        explicit Asking(lxNode* node) : outer(std::exchange(asking_node, node)) {}
        ~Asking() { asking_node = outer; }
        lxNode* outer;
    } asking(this);
    return object->expand();
}

lxNode* lxNode::asking_for(const CoreObject* object)
{
    // Only the innermost load answers: while node A loads and node B starts loading inside it, a
    // query for A's object gives null until B is done, unless both share that object.
    return asking_node && object && asking_node->get_core() == object ? asking_node : nullptr;
}

bool lxNode::expand_with_object(bool filtered, bool mark_changed)
{
    auto* object = dynamic_cast<CoreObject*>(core_object);
    if (object) {
        static_cast<void>(expand_object(object));
        if (filtered && object->is_filterable()) {
            apply_filter();
            // The filter has just covered this node as well, so its own visibility is set
            // afterwards from the object and that result stands.
            set_visible(!object->is_filtered());
        }
    }
    if (mark_changed)
        set_changed();
    // Runs after loading and filtering, so that children the filter hid are not given items first.
    cTreeNodeSyncer syncer(0);
    apply(syncer);
    const bool result = cTreeNode::on_expanding();
    // The control sends no expansion for an item without children.
    if (object && object->get_n_members() == 0)
        return on_expanded();
    return result;
}

bool lxNode::on_sel_changed(cTreeNode* previous)
{
    // Selecting loads the object but writes no items; that is left to the expansion.
    if (auto* object = dynamic_cast<CoreObject*>(core_object))
        static_cast<void>(expand_object(object));
    return cTreeNode::on_sel_changed(previous);
}

bool lxNode::on_returned()
{
    open();
    update(0);
    if (cTree* owner = get_tree())
        owner->set_focus();
    return true;
}

bool lxNode::on_selected()
{
    if (auto* object = dynamic_cast<CoreObject*>(core_object))
        object->show_status();
    return cTreeNode::on_selected();
}

bool lxNode::on_left_double_click()
{
    open();
    update(0);
    return true;
}

sElement* lxNode::make_activation_element()
{
    auto* object = dynamic_cast<CoreObject*>(core_object);
    if (!object)
        return nullptr;
    sAttributes* event = object->make_activation_event();
    if (auto* element = dynamic_cast<sElement*>(event))
        return element;
    // An event that is not an element cannot be handed to the caller, who owns what this method
    // returns, so it is deleted here.
    delete event;
    return nullptr;
}

void lxNode::open()
{
    if (!is_expanded())
        static_cast<void>(expand());
    activate();
}

void lxNode::set_core_object(sAttributes* object)
{
    core_object = object;
    // The cast is done once here and kept, so core must change only together with core_object.
    core = dynamic_cast<CoreObject*>(object);
}

CoreObject* lxNode::get_core() const
{
    sAttributes* object = get_core_object();
    // The kept cast holds only for core_object itself; when get_core_object gives a different
    // object, that one is cast anew.
    return object == core_object ? core : dynamic_cast<CoreObject*>(object);
}

bool lxNode::is_end_node()
{
    return static_cast<bool>(get_value(keys::is_end_node));
}

void lxNode::copy_from_core_object()
{
    if (!core_object)
        return;
    set_attribute(this, keys::description, core_object->get_value(keys::description));
    set_attribute(this, keys::id, core_object->get_value(keys::id));
    set_temp_object_values();
}

// Each definition entry that declares a temporary object names, in its link name, the attribute to
// copy from the core object. Entries without a link name are skipped.
void lxNode::set_temp_object_values()
{
    sElement* definition = get_post_fallback();
    for (int i = 0; core_object && definition && i < definition->get_n_members(); ++i) {
        const sElement* entry = definition->get_member(i);
        const sValue& link = entry->get_value(keys::link_name);
        if (!declares_temporary_object(entry) || link.is_empty())
            continue;
        copy_if_set(core_object, this, sKey(link.get_pointer()));
    }
}

void lxNode::insert_temp_nodes()
{
    sElement* definition = get_post_fallback();
    // A temporary node gets no temporary children of its own, which keeps the insertion from
    // repeating level after level.
    if (static_cast<long>(get_value(keys::has_temp_nodes)) != 1 || !definition || is_temporary())
        return;
    for (int i = 0; i < definition->get_n_members(); ++i) {
        sElement* entry = definition->get_member(i);
        const sValue& link = entry->get_value(keys::link_name);
        if (!declares_temporary_object(entry) || link.is_empty())
            continue;
        const sKey key(link.get_pointer());
        // Held as a copy, because inserting and synchronising a child happens before the value is
        // used.
        const sValue value = get_value(key);
        const sType type = entry->get_type();
        // A node that is itself of the entry's type is skipped, so it is not nested in its own
        // kind.
        if (!sTempObjectVisitor::is_set(value) || is_of_type(type))
            continue;
        const bool help = type.is_of_type(types::help_node);
        // All kinds of help share one child. With two help entries set, the first makes the child
        // and the second finds it, and each stores its value under its own key in the child's core
        // object.
        const sType made_type = help ? types::help_node : type;
        auto* child = dynamic_cast<lxNode*>(get_member(made_type));
        if (!child) {
            child = make_node(made_type);
            if (!child)
                continue;
            // A failed insertion leaves the child with this method, which must delete it before
            // going on.
            if (!sTempObjectVisitor::insert_first(this, child)) {
                delete child;
                continue;
            }
            link_and_sync_in(child);
        } else if (!help) {
            continue; // an existing child stays as it is
        }
        if (help && child->get_core_object())
            static_cast<void>(child->get_core_object()->set_value(key, value));
    }
}

void lxNode::activate()
{
    // The element is freed on return, so subscribers may use the event only while publish runs. An
    // element that is not an event is freed unpublished.
    std::unique_ptr<sElement> element(make_activation_element());
    if (auto* event = dynamic_cast<sEvent*>(element.get()))
        publish(*event);
}

void lxNode::apply_filter()
{
    const FilterFinder& finder = filter_finder().get();
    if (lxFilter* filter = finder && core_object ? finder(core_object) : nullptr)
        filter->apply(this);
}

bool lxNode::is_temporary() const
{
    // Presence counts here, not truth: a value that is set but reads false still makes the node
    // temporary, while the writer above would store it.
    return !get_value(keys::temporary_object).is_empty();
}

void lxNode::publish_with_activation(const sType& type)
{
    std::unique_ptr<sEvent> event(create_event(type));
    if (!event)
        return;
    if (sElement* activation = make_activation_element())
        if (event->insert(activation) != 0)
            delete activation;
    publish(*event);
}

Service<lxNode::FilterFinder>& lxNode::filter_finder()
{
    // Built on first use and shared by all nodes, so it can be filled in before any node exists.
    static Service<FilterFinder> finder;
    return finder;
}

Service<lxNode::MenuShower>& lxNode::menu_shower()
{
    static Service<MenuShower> shower;
    return shower;
}
