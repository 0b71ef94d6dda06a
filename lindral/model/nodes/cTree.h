#pragma once

#include <model/bus/NonCopyable.h>
#include <model/bus/sEvent.h>
#include <model/bus/sPublisher.h>
#include <model/nodes/CachedCast.h>


#include <platform/Service.h>

#include <memory>
#include <memory_resource>
#include <string>
#include <unordered_map>

class cTreeNode;
class sElement;
class sElementFactory;
class TreeControl;

// Binds a tree of nodes to the control that shows it. The tree owns an untyped root whose members
// are the top-level nodes (and through them every node); its id map names each registered,
// visible node by id without owning it, so that the control's notifications, which carry only
// the id, reach their node or nothing. The control is not owned: a dying tree deletes its items
// there and then tells the control to forget it.
class cTree : public sPublisher, NonCopyable
{
public:
    cTree();
    // Deletes the items from the control, then the nodes, which no longer reach back into it.
    ~cTree() override;

    // Stores the control and shows the nodes there: their items in the previous control are
    // deleted, those of the visible nodes written into the new one.
    virtual void set_tree_ctrl(TreeControl* control);
    // Enters the node in the map and binds it to the tree; nothing when its id is mapped.
    virtual void register_node(cTreeNode* node);
    virtual void unregister_node(cTreeNode* node);
    // The node with the id expands (or collapses) whole; without one, every node does.
    virtual void expand(long id);
    virtual void collapse(long id);
    // Appends the node to the root and registers its subtree.
    virtual void add_top_node(cTreeNode* node);
    virtual void create_shortcut(long id);
    virtual cTreeNode* find_node(long id);
    // Writes the items of the nodes that need it, descending only through those.
    virtual void sync(int flag);
    // Dispatch by id: 0 without a node, else 1 when the node's handler answered true.
    virtual int on_double_click(long id);
    virtual int on_begin_drag(long id);
    virtual int on_expanding(long id);
    virtual int on_expanded(long id);
    virtual int on_collapsing(long id);
    virtual int on_collapsed(long id);
    virtual int on_sel_changed(long new_id, long old_id);
    virtual int on_deleted(long id);
    virtual int on_returned(long id);
    virtual void print() {}

    sElement* get_root() const;
    // Deselects the previous node and selects this one (null: none); nothing when it is already
    // the selected one.
    void select_node(cTreeNode* node);
    cTreeNode* get_selected_node() const { return selected; }
    TreeControl* get_tree_ctrl() const { return control; }
    TreeControl* get_control() const { return control; }
    void set_control(TreeControl* next) { set_tree_ctrl(next); }
    void set_focus();
    void show(bool flag);
    void redraw();
    // The factory that makes the events of the tree and its nodes (not owned; null: plain events).
    void set_factory(sElementFactory* factory) { element_factory = factory; }
    sElementFactory* get_factory() const { return element_factory; }
    bool contains(const cTreeNode* node) const;
    void map_add(long id, cTreeNode* node);
    void map_remove(long id);

    // The definitions that events are made over: the metamodel the application core installs
    // (not owned); null: none.
    static Service<sElement*>& metamodel();
    // A new event of the type, made by the factory over its definition; a plain event without
    // a factory. The caller owns it.
    static sEvent* make_event(sElementFactory* factory, const sType& type);

protected:
    sEvent* create_event(const sType& type) override;

private:
    friend class cTreeNode;

    class Releaser;
    class Root;
    // Takes the tree out of every node, so that nodes dying with the root leave it alone.
    void release_nodes();
    // The installed metamodel's first definition of the type; null: none. Looked up once per
    // type while the same metamodel is installed: the search visits every definition when
    // there is none (the node events have none), and a tree expanding whole makes a few events
    // per node. The metamodel outlives the trees that make events over it.
    sElement* find_definition(const sType& type);

    TreeControl* control = nullptr;             // not owned
    // The id map's entries, pooled: a tree loaded whole enters thousands at once and drops
    // them all when it dies, and nodes that come and go reuse the room of those gone.
    std::pmr::unsynchronized_pool_resource id_entries;
    // By id, owning no node. Hashed: every node of a loaded tree is entered and looked up.
    std::pmr::unordered_map<long, cTreeNode*> id_map{&id_entries};
    std::unique_ptr<sElement> root;             // owns the nodes
    cTreeNode* selected = nullptr;              // not owned; one of the nodes
    sElementFactory* element_factory = nullptr; // not owned
    sElement* searched_metamodel = nullptr;     // not owned; the one `definitions` are from
    std::unordered_map<std::string, sElement*> definitions; // by type name; not owned
    CachedCast<sEvent> as_event;                            // what the factory made, as an event
};
