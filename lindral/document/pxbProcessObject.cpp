/*
 * Asks the back end for a process's child nodes and its diagram through the document's
 * process-model link. Activation tries the diagram first, so that the event made afterwards can
 * carry the path that the fetch left on the object. A failed fetch does not stop the activation.
 */
#include <document/pxbProcessObject.h>

#include <backend/lxLink_PMX.h>
#include <document/OC_Document.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>

#include <platform/Files.h>

void pxbProcessObject::sync_in()
{
    pxbAuthorizedObject::sync_in();
    inherit_ids();
}

sAttributes* pxbProcessObject::make_activation_event()
{
    sAttributes* event = pxbObject::make_activation_event();
    set_attribute(event, keys::pathname, get_value(keys::pathname));
    return event;
}

void pxbProcessObject::activate()
{
    static_cast<void>(fetch_diagram());
    pxbObject::activate();
}

bool pxbProcessObject::is_recently_changed()
{
    if (!document)
        return false;
    const long days =
        static_cast<long>(document->get_settings(types::gct, {types::pmx})->get_value(keys::days));
    const long changed = static_cast<long>(get_value(keys::change_date));
    const long today = document->get_current_date();
    // With days 7 and today 1000, a change date of 993 counts as recent and 992 does not. Either
    // date at 0 or below, or days of 0, gives false.
    return today > 0 && changed > 0 && days != 0 && days >= today - changed;
}

int pxbProcessObject::expand()
{
    if (loaded)
        return get_n_members();
    set_main();
    lxLink_PMX* pmx = link();
    const int before = get_n_members();
    return children_loaded(pmx ? pmx->get_pxb_nodes(this, true) : -1, before);
}

bool pxbProcessObject::fetch_diagram()
{
    // Fetched once: nothing is asked again, and the answer says that nothing was fetched now
    // (the help text's fetch answers true in the same state).
    if (fetched)
        return false;
    lxLink_PMX* pmx = link();
    if (!pmx)
        return false;
    // This has to be a copy: the attribute may hold the nested id during the call and is put back
    // from here, whether or not the back end answered.
    const sValue own_id = get_value(keys::id);
    const sValue& nested = get_value(keys::nested_proc_id);
    if (!nested.is_empty())
        set_attribute(this, keys::id, sValue(nested));
    const bool answered = pmx->get_process_diagram(this) == 0;
    set_attribute(this, keys::id, own_id);
    const std::string path = text_of(this, keys::pathname);
    // Without an existing file the flag stays clear, so the next activation asks again.
    if (!answered || path.empty() || !FileExists(path))
        return false;
    fetched = true;
    set_local_file(path);
    return true;
}
