#pragma once

// Work-tree nodes over objects as the node synchroniser makes them: each node bound to its own
// object, which lies under the object of the parent node (or in a container at the top) and
// holds the "description", "id" and "node_type" by which a look-in path finds the node again.

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/nodes/lxNode.h>

#include <string>

// Binds a new node of `type` to `object` (owned then by the parent node's object, else by
// `container`) and puts it under `parent`, which owns it.
inline lxNode* add_bound_node(sElement* parent, CoreObject* object, CoreObject& container,
                              const char* label, int id, const sType& type)
{
    static_cast<void>(object->set_value(keys::description, sValue(label)));
    static_cast<void>(object->set_value(keys::id, sValue(std::to_string(id).c_str())));
    static_cast<void>(object->set_value(keys::node_type, sValue(static_cast<const char*>(type))));
    auto* parent_node = dynamic_cast<lxNode*>(parent);
    auto* parent_object =
        parent_node ? dynamic_cast<CoreObject*>(parent_node->get_core_object()) : nullptr;
    static_cast<void>((parent_object ? parent_object : &container)->insert(object));
    auto* node = new lxNode();
    node->set_type(type);
    node->set_core_object(object);
    node->copy_from_core_object();
    node->sync_in();
    if (auto* tree_node = dynamic_cast<cTreeNode*>(parent))
        tree_node->insert_node(node);
    else
        static_cast<void>(parent->insert(node));
    return node;
}
