/*
 * Sets the fixed attributes of the browser's root, loads its children through a temporary user
 * element and gathers the user's properties. expand moves the answer's members from that element
 * to the folder, destroys the element, links the objects and then announces them. Without an
 * answer loaded stays false, so expand can be tried again.
 */
#include <document/pxbFolderObject.h>

#include <backend/lxLink_PMX.h>
#include <document/ObjectCore.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/RecursiveMetaLinker.h>
#include <model/core/sAttributeCopier.h>
#include <model/core/sValueSetter.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <memory>

void pxbFolderObject::sync_in()
{
    pxbObject::sync_in();
    set_attribute(this, keys::description,
                  sValue(cResString(string_ids::ProcessBrowserDescription).get_text()));
    set_attribute(this, keys::id, sValue(1));
}

int pxbFolderObject::expand()
{
    if (loaded)
        return get_n_members();
    lxLink_PMX* pmx = link();
    if (!pmx)
        return get_n_members();
    // The roles are the user's: the back end is asked about the user. The stand-in for the user
    // waits below the folder meanwhile, so that what the answer brings belongs to the document.
    auto* user = new CoreObject();
    user->set_type(types::user);
    if (sElement* parent = get_parent()) {
        sAttributeCopier copier(user);
        parent->loop(copier);
    }
    // Calling CoreObject's insert directly passes over the inherit_ids step that pxbObject::insert
    // adds.
    if (CoreObject::insert(user) != 0) {
        delete user;
        return get_n_members();
    }
    const bool answered = pmx->get_pxb_nodes(user, true) == 0;
    if (answered) {
        loaded = true;
        set_attribute(this, keys::pxb_nodes_file, user->get_value(keys::pxb_nodes_file));
        sValueSetter setter(keys::server_object, sValue(1));
        user->recurse(setter);
        const int before = get_n_members();
        while (user->get_n_members() > 0) {
            sElement* child = user->get_member(0);
            // A child that cannot be removed would stay first and keep the loop running, hence the
            // break. One that the folder refuses has no owner left and is deleted.
            if (user->remove(child) != 0)
                break;
            if (insert(child) != 0)
                delete child;
        }
        drop_repeated_members(before);
    }
    static_cast<void>(destroy(user));
    if (!answered)
        return get_n_members();
    RecursiveMetaLinker linker(nullptr);
    recurse(linker);
    publish_event(types::synchronize_nodes_event);
    return get_n_members();
}

sElement* pxbFolderObject::get_properties()
{
    if (sElement* kept = cached_properties())
        return kept;
    sElement* properties = keep_properties(new sElement(types::properties));
    // The request below is made for this id, so an empty one is filled in first.
    if (text_of(this, keys::user_id).empty())
        set_attribute(this, keys::user_id, sValue(ObjectCore::instance().get_user_name().c_str()));
    if (lxLink_PMX* pmx = link()) {
        sElement user(types::user);
        static_cast<void>(user.set_value(keys::id, get_value(keys::user_id)));
        static_cast<void>(pmx->get_properties(&user, properties));
        const sElement* first = properties->get_member(0);
        // The description comes from the first row of the first group. It has to be stored before
        // append_general_group runs, which reads it through the browser's root.
        if (const sElement* row = first ? first->get_member(0) : nullptr)
            set_attribute(this, keys::user_description, row->get_value(keys::description));
    }
    append_general_group(properties);
    return properties;
}
