#include <model/core/ContextCreator.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>

ContextCreator::ContextCreator(sElement** result) : result(result) {}

int ContextCreator::test(sElement* element)
{
    if (!element || element->is_of_type(types::object_container))
        return 0;
    return dynamic_cast<CoreObject*>(element) != nullptr;
}

void ContextCreator::process(sElement* element)
{
    auto* level = new sElement(types::context);
    static_cast<void>(
        level->set_value(keys::type, sValue(static_cast<const char*>(element->get_type()))));
    static_cast<void>(level->set_value(keys::node_type, element->get_value(keys::node_type)));
    static_cast<void>(level->set_value(keys::id, element->get_value(keys::id)));
    if (*result && level->insert(*result) != 0)
        delete *result;
    *result = level;
}
