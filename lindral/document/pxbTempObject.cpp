#include <document/pxbTempObject.h>

#include <model/bus/Vocabulary.h>

namespace {

// The parent's value under the key that the parent's `naming` key names; nil when it names none.
sValue named_value(const sElement* parent, const sKey& naming)
{
    const std::string name = pxb_text(parent, naming);
    return name.empty() ? sValue() : parent->get_value(sKey(name.c_str()));
}

} // namespace

void pxbTempObject::inherit_ids()
{
    const sElement* parent = get_parent();
    if (!parent)
        return;
    static_cast<void>(set_value(keys::id, named_value(parent, keys::temp_id)));
    static_cast<void>(set_value(keys::role_id, parent->get_value(keys::role_id)));
    static_cast<void>(set_value(keys::process_id, named_value(parent, keys::temp_proc_id)));
}

void pxbTempObject::refresh_from_parent()
{
    const sElement* parent = get_parent();
    if (!parent)
        return;
    inherit_ids();
    const std::string link_name = pxb_text(this, keys::link_name);
    if (!link_name.empty()) {
        const sKey link(link_name.c_str());
        static_cast<void>(set_value(link, parent->get_value(link)));
    }
    static_cast<void>(set_value(keys::description, parent->get_value(keys::description)));
}
