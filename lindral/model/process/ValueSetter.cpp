/*
 * Splits an attribute change into a test that picks elements and a process that writes the value.
 */
#include <model/process/ValueSetter.h>

#include <kesto/sElement.h>
#include <model/core/Attributes.h>

AttributeManipulator::AttributeManipulator(const sKey& key) : key(key) {}

int AttributeManipulator::test(sElement* element)
{
    return element->find(key, 0) != nullptr;
}

ValueSetter::ValueSetter(const sKey& key, const sValue& value)
    : AttributeManipulator(key), value(value)
{
}

void ValueSetter::process(sElement* element)
{
    set_attribute(element, key, value);
}

TypedValueSetter::TypedValueSetter(const sType& type, const sKey& key, const sValue& value)
    : ValueSetter(key, value), type(type)
{
}

int TypedValueSetter::test(sElement* element)
{
    // Ownership of the key is not asked, so the inherited process also reaches elements without
    // it.
    return element->is_of_type(type);
}
