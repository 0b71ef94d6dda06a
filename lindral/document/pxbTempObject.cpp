/*
 * Fills a temporary object with ids and texts from its parent, partly by indirection, where one
 * value names the key under which the wanted value is stored.
 */
#include <document/pxbTempObject.h>

#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>

namespace {

// The parent's value under the key that the parent's `naming` key names; nil when it names none.
sValue named_value(const sElement* parent, const sKey& naming)
{
    // Both lookups are made on the parent: if its naming key holds "role.id", the result is the
    // parent's "role.id".
    const std::string name = text_of(parent, naming);
    return name.empty() ? sValue() : parent->get_value(sKey(name.c_str()));
}

} // namespace

void pxbTempObject::inherit_ids()
{
    const sElement* parent = get_parent();
    if (!parent)
        return;
    set_attribute(this, keys::id, named_value(parent, keys::temp_id));
    set_attribute(this, keys::role_id, parent->get_value(keys::role_id));
    set_attribute(this, keys::process_id, named_value(parent, keys::temp_proc_id));
}

void pxbTempObject::refresh_from_parent()
{
    const sElement* parent = get_parent();
    if (!parent)
        return;
    inherit_ids();
    // Unlike the id names, this one is read from the object itself.
    const std::string link_name = text_of(this, keys::link_name);
    if (!link_name.empty()) {
        const sKey link(link_name.c_str());
        set_attribute(this, link, parent->get_value(link));
    }
    set_attribute(this, keys::description, parent->get_value(keys::description));
}
