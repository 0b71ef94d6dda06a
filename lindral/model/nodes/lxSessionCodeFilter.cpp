/*
 * Hides a session's node when an earlier object carries the same activity code. test() picks the
 * application nodes, and process() then looks below the parent of the node's core object for the
 * first object of its type with that code; a node showing that very object is left as it is.
 */
#include <model/nodes/lxSessionCodeFilter.h>

#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>

#include <model/nodes/lxNode.h>

namespace {

// The first element below `parent`, in document order at any depth, of the type with the value.
sElement* first_below(sElement* parent, const sKey& key, const sValue& value, const sType& type)
{
    for (int i = 0; i < parent->get_n_members(); ++i) {
        sElement* child = parent->get_member(i);
        if (child->is_of_type(type) && child->get_value(key) == value)
            return child;
        if (sElement* hit = first_below(child, key, value, type))
            return hit;
    }
    return nullptr;
}

} // namespace

int lxSessionCodeFilter::test(sElement* element)
{
    return element->is_of_type(types::application_node) ||
           element->is_of_type(types::app_by_support_app_node);
}

void lxSessionCodeFilter::process(sElement* element)
{
    auto* node = dynamic_cast<lxNode*>(element);
    if (!node || !flags || !static_cast<bool>(flags->get_value(keys::rep_session_codes)))
        return;
    auto* object = dynamic_cast<sElement*>(node->get_core_object());
    sElement* parent = object ? object->get_parent() : nullptr;
    if (!parent)
        return;
    sElement* first = first_below(parent, keys::activity_code,
                                  object->get_value(keys::activity_code), object->get_type());
    // Of two sibling objects of one type with the same code, both look-ups yield the earlier one,
    // so only the later is marked and hidden.
    if (first && first != object) {
        set_attribute(object, keys::filtered, sValue(1L));
        cTreeNode::set_visible(node, false);
    }
}
