/*
 * Selects by run-time type, so subclasses of lxObject pass and a null element fails.
 */
#include <model/process/lxValueSetter.h>

#include <model/process/lxObject.h>

lxValueSetter::lxValueSetter(const sKey& key, const sValue& value) : ValueSetter(key, value) {}

int lxValueSetter::test(sElement* element)
{
    return dynamic_cast<lxObject*>(element) != nullptr;
}
