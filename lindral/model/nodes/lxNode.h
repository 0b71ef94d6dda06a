#pragma once

#include <model/nodes/cTreeNode.h>

class sAttributes;

// A node of the work tree, bound to the core object it stands for (none for plain nodes). Its
// label and expanded state live in its own attributes between runs ("description", "expanded",
// "selected"), so the work tree is written and read as tagged text; temporary nodes are left out
// when it is written.
class lxNode : public cTreeNode
{
public:
    lxNode();
    ~lxNode() override;

    // The bound core object's attributes (not owned); null for plain nodes.
    sAttributes* get_core_object() const { return core_object; }
    void set_core_object(sAttributes* object) { core_object = object; }

    // Takes the label ("description") and the expanded state from the attributes.
    void sync_in() override;
    // Stores the expanded and selected state and the label into the attributes.
    void sync_out() override;
    // Writes nothing for a temporary node (nor anything below it).
    void do_write(sWritableContext* context, iostage stage, void* cookie) override;
    using sElement::do_write;

    // Has the core object load its children, shows or hides the node by the object's filter mark
    // when the object is filterable, and brings the node up to date before the base expands it.
    bool on_expanding() override;
    // Tells the core object, updates the children and publishes "node_selected_event".
    bool on_selected() override;
    // The four state images from the file that "bitmap" names in the bitmap place.
    void load_images() override;
    // The core object's activation event, a new element the caller deletes; null without one.
    virtual sElement* make_activation_element();
    // Opens the node; the base activates it.
    virtual void open();
    // Publishes the activation element from the node and deletes it.
    virtual void activate();
    // Whether the node cannot be opened further ("is_end_node").
    virtual bool is_end_node();
    // Takes "description", "id" and the values that the object's temporary-object entries link
    // from the core object.
    virtual void copy_from_core_object();
    // Inserts the temporary child nodes that the node's meta element declares; nothing for a
    // temporary node.
    virtual void insert_temp_nodes();

    // Whether "temporary_object" is set on the node.
    bool is_temporary() const;

protected:
    sAttributes* core_object = nullptr; // not owned; lives in the document's object tree
};
