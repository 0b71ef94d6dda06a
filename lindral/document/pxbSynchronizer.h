#pragma once

#include <model/bus/sPublisher.h>
#include <model/core/lxSubscriber.h>

class CoreObject;
class OC_Document;
class ObjectContainer;
class lxTree;
class sElement;

// Keeps a document's work tree and its process-browser objects in step: rebuilds every core
// object from the tree once the tree is loaded ("synchronize_core_event"), and makes the nodes
// of the children a core object has just loaded ("synchronize_nodes_event"). Refers to the tree
// and the object root (neither owned); the document record owns it.
class pxbSynchronizer : public lxSubscriber, public sPublisher
{
public:
    // The work tree has gone: the controller reaches no tree from now on.
    void forget_tree() { tree = nullptr; }
    // For the record (not owned) that makes it; null: the document active now.
    pxbSynchronizer(lxTree* tree, ObjectContainer* object_root, OC_Document* record = nullptr);

    void process(sEvent& event) override;

    // Destroys the objects and builds them anew from the tree's nodes.
    void sync_core();
    // Makes the nodes of the object's children below the object's node.
    void sync_nodes(CoreObject* object);

private:
    // Whether the node lies below the tree's root.
    bool in_tree(const sElement* node) const;

    lxTree* tree = nullptr;                 // not owned
    ObjectContainer* object_root = nullptr; // not owned
};
