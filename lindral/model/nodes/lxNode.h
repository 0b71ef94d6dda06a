#pragma once

#include <model/nodes/cTreeNode.h>

#include <platform/Service.h>

#include <functional>

class CoreObject;
class lxFilter;
class sAttributes;

// A node of the work tree, bound to the core object it stands for (none for plain nodes; not
// owned: the object lives in the document's object tree and outlives the node). It takes its
// label, id and linked values from the object, lets the object load its children as the node
// expands or is selected, and turns double clicks, Return, drags and shortcuts into the object's
// activation event. Temporary nodes (children the metamodel declares, filled from the object's
// own values) are never written or synchronised out.
class lxNode : public cTreeNode
{
public:
    lxNode();
    ~lxNode() override;

    // Label from "description", expanded state from "expanded".
    void sync_in() override;
    // Refreshes the node's saved values from its object: the keys of the metamodel's
    // "sync_attrs" and the values the node's temporary-object templates link.
    void sync_out() override;
    // The members that are not temporary write themselves.
    void do_write(sWritableContext* context, iostage stage, void* cookie) override;
    using sElement::do_write;

    // Also marks the object.
    void set_masked(bool flag) override;
    // The images "bitmap" names: N, then Nx, Ns and Nsx for the expanded, selected and selected
    // expanded states, each falling back to N where its file does not exist.
    void load_images() override;
    bool show_context_menu(void* window, int x, int y) override;
    // End nodes count as expanded, so they show no expand button.
    bool was_expanded() override;
    // Warns first when the node's object was filtered out of the navigation pane.
    void show() override;
    bool on_begin_drag() override;
    bool on_expanding() override;
    bool on_sel_changed(cTreeNode* previous) override;
    bool on_returned() override;
    void create_shortcut() override;
    bool on_selected() override;
    bool on_left_double_click() override;

    // The bound object's attributes; null for plain nodes.
    virtual sAttributes* get_core_object() const { return core_object; }
    void set_core_object(sAttributes* object);
    // The bound object as a core object; null without one. Found once with the binding, since
    // the search asks it of every node it passes; a node that binds lazily is asked each time.
    CoreObject* get_core() const;
    // The object bound with set_core_object as a core object, without asking a node that binds
    // lazily; null without one.
    CoreObject* get_bound_core() const { return core; }
    // The object's activation event, a new element the caller owns; null without one.
    virtual sElement* make_activation_element();
    // Expands a collapsed node, then activates it.
    virtual void open();
    virtual bool is_end_node();
    // Takes "description", "id" and the values the node's templates link from the object.
    virtual void copy_from_core_object();
    // Inserts, as first children, the temporary nodes whose linked values the node holds.
    virtual void insert_temp_nodes();
    // Stores the image of a state: the file of the name in the bitmap place, else the fallback.
    virtual void set_state_image(int state, const std::string& name, const std::string& fallback);
    // Publishes the activation event from the node.
    virtual void activate();

    // Lets the object (the node's own) load its children, noting this node as the one that
    // asked while it does; answers the object's expand.
    int expand_object(CoreObject* object);
    // The node whose object is loading its children now (the innermost one while loads nest),
    // when that object is `object`; null otherwise. Who builds the nodes of the children the
    // object has just loaded takes it instead of looking the object's path up in the tree.
    static lxNode* asking_for(const CoreObject* object);

    // Runs the view filter of the object's document over the node's subtree.
    void apply_filter();
    // Whether "temporary_object" is set on the node.
    bool is_temporary() const;

    // The view filter of the document an object belongs to; null for none. The application
    // core installs it.
    using FilterFinder = std::function<lxFilter*(sAttributes* object)>;
    static Service<FilterFinder>& filter_finder();
    // Shows the menu of a node's object at a screen point over the window; the tree control
    // installs it. Empty: no menu.
    using MenuShower = std::function<void(lxNode* node, void* window, int x, int y)>;
    static Service<MenuShower>& menu_shower();

protected:
    // Publishes an event of the type with the activation event as its member.
    void publish_with_activation(const sType& type);
    // Copies from the object the values that the templates of the node's definition link.
    void set_temp_object_values();
    // What expanding does: the object loads its children (a filterable one runs the view filter
    // and shows the node only when it passes, when `filtered`), the node (marked changed when
    // asked) brings its children up to date, and an object that still has none reports the
    // expansion at once, since the control sends none for an item without children.
    bool expand_with_object(bool filtered, bool mark_changed);

    sAttributes* core_object = nullptr; // not owned; lives in the document's object tree
    CoreObject* core = nullptr;         // core_object as a core object; null when it is none
};
