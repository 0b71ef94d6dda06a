/*
 * Gives a core object its tree node in two steps around the creation done by the base classes:
 * test() turns away objects that should get none, and post_build() binds the new node to its
 * object.
 */
#include <document/cTreeNodeBuilder.h>

#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/CoreObject.h>
#include <model/core/RecursiveMetaLinker.h>
#include <model/nodes/lxNode.h>

#include <kesto/sElementFactory.h>

#include <cstring>

cTreeNodeBuilder::cTreeNodeBuilder(sElement* root_node, sElementFactory* factory)
    : sNamedTypeBuilder(root_node, factory, keys::node_type)
{
}

int cTreeNodeBuilder::test(sElement* object)
{
    if (!object->get_value(keys::temporary_object).is_empty() ||
        object->get_value(keys::server_object).is_empty())
        return 0;
    const sType node_type = type_named(object->get_value(keys::node_type));
    const char* id = object->get_value(keys::id).get_string();
    // Type and id must both match, so two objects that share an id but differ in type each get a
    // node.
    for (int i = 0; root && i < root->get_n_members(); ++i) {
        const sElement* child = root->get_member(i);
        if (child->get_type() == node_type &&
            std::strcmp(child->get_value(keys::id).get_string(), id) == 0)
            return 0;
    }
    return sBuilder::test(object);
}

void cTreeNodeBuilder::post_build(sElement* object, sElement* made)
{
    auto* core = dynamic_cast<CoreObject*>(object);
    auto* node = dynamic_cast<lxNode*>(made);
    if (!core || !node)
        return;
    // The object is bound first because copy_from_core_object() reads from it.
    node->set_core_object(core);
    RecursiveMetaLinker linker(nullptr);
    node->apply(linker);
    node->copy_from_core_object();
}
