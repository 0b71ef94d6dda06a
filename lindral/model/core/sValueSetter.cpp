#include <model/core/sValueSetter.h>

#include <kesto/sElement.h>

sValueSetter::sValueSetter(const sKey& key, const sValue& value) : key(key), value(value) {}

void sValueSetter::process(sElement* element)
{
    static_cast<void>(element->set_value(key, value));
}
