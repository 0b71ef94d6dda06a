#include <document/pxbSynchronizer.h>

#include <document/CoreObjectBuilder.h>
#include <document/cTreeNodeBuilder.h>
#include <document/lxCoreObjectFactory.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/core/CoreObject.h>
#include <model/core/ObjectContainer.h>
#include <model/core/RecursiveMetaLinker.h>
#include <model/core/sInSyncer.h>
#include <model/nodes/cTree.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxNodeFactory.h>
#include <model/nodes/lxTree.h>

#include <memory>

pxbSynchronizer::pxbSynchronizer(lxTree* tree, ObjectContainer* object_root, OC_Document* record)
    : lxSubscriber(record), tree(tree), object_root(object_root)
{
    // The metamodel makes the core and nodes events kinds of this one.
    subscribe(types::synchronize_event, nullptr);
}

void pxbSynchronizer::process(sEvent& event)
{
    if (!is_same_document(&event))
        return;
    if (event.is_of_type(types::synchronize_core_event)) {
        sync_core();
    } else if (event.is_of_type(types::synchronize_nodes_event)) {
        if (auto* object = dynamic_cast<CoreObject*>(event.getPublisher()))
            sync_nodes(object);
    }
}

void pxbSynchronizer::sync_core()
{
    if (!object_root)
        return;
    if (object_root->get_n_members() > 0)
        object_root->destroy_all();
    sElement* root = tree ? tree->get_root() : nullptr;
    if (!root)
        return;
    lxCoreObjectFactory factory;
    CoreObjectBuilder builder(object_root, &factory);
    root->recurse(builder);
    RecursiveMetaLinker linker(cTree::metamodel().get());
    object_root->recurse(linker);
    sInSyncer in_syncer;
    object_root->recurse(in_syncer);
}

bool pxbSynchronizer::in_tree(const sElement* node) const
{
    const sElement* root = tree ? tree->get_root() : nullptr;
    for (const sElement* at = node; root && at; at = at->get_parent())
        if (at == root)
            return true;
    return false;
}

void pxbSynchronizer::sync_nodes(CoreObject* object)
{
    if (!tree)
        return;
    // A node that asked its object to load is the one at the object's path: it is taken as it
    // is, and the path is looked up only for loads that no node of this tree asked for.
    lxNode* node = lxNode::asking_for(object);
    if (node && !in_tree(node))
        node = nullptr;
    if (!node) {
        std::unique_ptr<sElement> chain(object->make_context());
        node = dynamic_cast<lxNode*>(chain ? tree->find_node_by_path(chain.get()) : nullptr);
    }
    if (!node)
        return;
    for (int i = 0; i < object->get_n_members(); ++i) {
        lxNodeFactory factory;
        cTreeNodeBuilder builder(node, &factory);
        object->get_member(i)->apply(builder);
    }
    sInSyncer in_syncer;
    node->recurse(in_syncer);
}
