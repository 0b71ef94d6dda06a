/*
 * Copies one linked value per meta member into the temporary object, which the base visitor holds
 * as its object.
 */
#include <model/core/sTempObjectSetter.h>

#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/CoreObject.h>

sTempObjectSetter::sTempObjectSetter(sAttributes* source, CoreObject* target)
    : sTempObjectVisitor(target), source(source)
{
}

void sTempObjectSetter::process(sElement* meta_child)
{
    const sValue& link = meta_child->get_value(keys::link_name);
    if (!object || !source || link.is_empty())
        return;
    const sKey key(link.get_pointer());
    const sValue theirs = source->get_value(key); // a copy: the target may be the source
    // A source "0" replaces a target's "12", but against an empty target it writes nothing.
    if (is_set(object->get_value(key)) || is_set(theirs))
        set_attribute(object, key, theirs);
}
