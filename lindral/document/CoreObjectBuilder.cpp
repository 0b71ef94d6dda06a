/*
 * Joins work tree nodes to the core objects made for them. test passes nodes whose
 * temporary-object value is empty; post_build binds the pair, then runs the metamodel's sync_attrs
 * entries over it and after them the node's post-fallback entries.
 */
#include <document/CoreObjectBuilder.h>

#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/CoreObject.h>
#include <model/core/ObjectContainer.h>
#include <model/core/sAttributeSynchronizer.h>
#include <model/core/sTempObjectSetter.h>
#include <model/nodes/cTree.h>
#include <model/nodes/lxNode.h>

#include <kesto/sElementFactory.h>

CoreObjectBuilder::CoreObjectBuilder(ObjectContainer* object_root, sElementFactory* factory)
    : sNamedTypeBuilder(object_root, factory, keys::object_type)
{
}

int CoreObjectBuilder::test(sElement* node)
{
    return node->get_value(keys::temporary_object).is_empty();
}

void CoreObjectBuilder::post_build(sElement* node, sElement* made)
{
    auto* tree_node = dynamic_cast<lxNode*>(node);
    auto* object = dynamic_cast<CoreObject*>(made);
    // If either cast fails, the pair stays unbound and neither pass runs.
    if (!tree_node || !object)
        return;
    tree_node->set_core_object(object);
    // The metamodel or its list may be absent; the post-fallback pass below runs all the same.
    if (sElement* metamodel = cTree::metamodel().get())
        if (sElement* names = metamodel->get_member(types::sync_attrs)) {
            sAttributeSynchronizer synchronizer(node, object);
            names->loop(synchronizer);
        }
    if (sElement* meta = node->get_post_fallback()) {
        sTempObjectSetter setter(node, object);
        meta->loop(setter);
    }
}
