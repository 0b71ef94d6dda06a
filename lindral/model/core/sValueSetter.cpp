/*
 * Writes its stored key and value into each visited element through set_attribute.
 */
#include <model/core/sValueSetter.h>

#include <kesto/sElement.h>
#include <model/core/Attributes.h>

sValueSetter::sValueSetter(const sKey& key, const sValue& value) : key(key), value(value) {}

void sValueSetter::process(sElement* element)
{
    set_attribute(element, key, value);
}
