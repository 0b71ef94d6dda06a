/*
 * test() picks the elements flagged as temporary, and process() then copies at most one attribute
 * for each: the parent's value under the key that the element's link name spells.
 */
#include <model/process/lxTempObjectCopier.h>

#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>

#include <kesto/sElement.h>

int lxTempObjectCopier::test(sElement* element)
{
    return static_cast<long>(element->get_value(keys::temporary_object)) != 0;
}

void lxTempObjectCopier::process(sElement* element)
{
    const std::string name = element->get_value(keys::link_name).get_string();
    const sKey key(name.c_str());
    if (key != keys::ao_document && key != keys::text_code && key != keys::model_text_code &&
        key != keys::url)
        return;
    const sElement* parent = element->get_parent();
    if (!parent || !target)
        return;
    const sValue& value = parent->get_value(key);
    // An empty value is not copied, so the target keeps what it has.
    if (!value.is_empty())
        set_attribute(target, key, value);
}
