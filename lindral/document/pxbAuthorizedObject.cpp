/*
 * Gives an object that roles are authorised for its process and role ids, and loads its support
 * applications and roles on demand. pxbObject's insert methods call inherit_ids once the object
 * has its place in the tree.
 */
#include <document/pxbAuthorizedObject.h>

#include <backend/lxLink_PMX.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/sElementCopier.h>

#include <kesto/sElementFactory.h>

pxbAuthorizedObject::~pxbAuthorizedObject()
{
    delete roles;
}

void pxbAuthorizedObject::sync_in()
{
    pxbObject::sync_in();
    insert_temporary_objects();
}

void pxbAuthorizedObject::inherit_ids()
{
    if (const sElement* process = find_parent(types::process)) {
        const sValue& nested = process->get_value(keys::nested_proc_id);
        // With "nested.proc.id" 12 and "id" 5 the object gets 12; with the nested id empty it gets
        // 5.
        set_attribute(this, keys::process_id,
                      !nested.is_empty() ? nested : process->get_value(keys::id));
    }
    if (const sElement* role = find_parent(types::role))
        set_attribute(this, keys::role_id, role->get_value(keys::id));
}

int pxbAuthorizedObject::expand()
{
    if (loaded)
        return get_n_members();
    if (static_cast<long>(get_value(keys::has_support_app)) != 1) {
        // Nothing to ask for: the object has no support applications.
        loaded = true;
        return get_n_members();
    }
    lxLink_PMX* pmx = link();
    const int before = get_n_members();
    // Without a link the result is -1, so loaded stays false and a later expand asks again.
    return children_loaded(pmx ? pmx->get_support_application(this) : -1, before);
}

sElement* pxbAuthorizedObject::get_roles()
{
    if (roles)
        return roles;
    roles = new sElement(types::roles);
    lxLink_PMX* pmx = link();
    if (!pmx)
        return roles;
    // The link puts the roles of the back end's answer into the element it is given.
    static_cast<void>(pmx->get_roles(this, roles));
    return roles;
}
