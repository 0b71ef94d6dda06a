/*
 * Wraps the chain in *result in a new level for each element processed, so the element processed
 * last ends up outermost.
 */
#include <model/core/ContextCreator.h>

#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/CoreObject.h>

ContextCreator::ContextCreator(sElement** result) : result(result) {}

int ContextCreator::test(sElement* element)
{
    // The container is a core object too, so the cast below would accept it; its type has to be
    // ruled out first.
    if (!element || element->is_of_type(types::object_container))
        return 0;
    return dynamic_cast<CoreObject*>(element) != nullptr;
}

void ContextCreator::process(sElement* element)
{
    auto* level = new sElement(types::context);
    set_attribute(level, keys::type, sValue(static_cast<const char*>(element->get_type())));
    set_attribute(level, keys::node_type, element->get_value(keys::node_type));
    set_attribute(level, keys::id, element->get_value(keys::id));
    // A non-zero insert leaves the old chain without an owner: it is deleted, and the new level
    // stands alone.
    if (*result && level->insert(*result) != 0)
        delete *result;
    *result = level;
}
