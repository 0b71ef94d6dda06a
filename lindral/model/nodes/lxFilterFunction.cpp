/*
 * Turns a type flag into two matching results, the node's visibility and the object's mark, which
 * lxNode::show later reads to warn the user.
 */
#include <model/nodes/lxFilterFunction.h>

#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>

#include <model/nodes/lxNode.h>

void lxFilterFunction::process(sElement* element)
{
    auto* node = dynamic_cast<lxNode*>(element);
    if (!node || !flags)
        return;
    sType type = type_named(node->get_value(keys::object_type));
    if (type.is_of_type(types::help))
        type = types::help;
    const char* type_name = type;
    // A node with an empty type name is never filtered, so this pass shows it.
    const bool filtered = *type_name && static_cast<bool>(flags->get_value(sKey(type_name)));
    if (sAttributes* object = node->get_core_object())
        set_attribute(object, keys::filtered, sValue(filtered));
    cTreeNode::set_visible(node, !filtered);
}
