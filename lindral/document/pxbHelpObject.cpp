/*
 * Takes over attributes of the parent, fetches the help text into a file and passes the file's
 * path on with the activation event. activate tests the browser control, then fetches, and only
 * then calls the base, so that "pathname" is set before the event is made.
 */
#include <document/pxbHelpObject.h>

#include <backend/lxLink_PMX.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/status/BrowserControl.h>

#include <platform/Files.h>

void pxbHelpObject::sync_in()
{
    pxbTempObject::sync_in();
    if (const sElement* parent = get_parent()) {
        set_attribute(this, keys::type, sValue(static_cast<const char*>(parent->get_type())));
        set_attribute(this, keys::nested_proc_id, parent->get_value(keys::nested_proc_id));
    }
    loaded = true;
}

void pxbHelpObject::inherit_ids()
{
    pxbTempObject::inherit_ids();
}

void pxbHelpObject::refresh_from_parent()
{
    pxbTempObject::refresh_from_parent();
}

sAttributes* pxbHelpObject::make_activation_event()
{
    sAttributes* event = pxbObject::make_activation_event();
    set_attribute(event, keys::pathname, get_value(keys::pathname));
    return event;
}

void pxbHelpObject::activate()
{
    if (!browser_usable().get()) {
        ReportBrowserTooOld();
        return;
    }
    // A failed fetch does not stop the activation; the controller publishes no display event when
    // the file is absent.
    static_cast<void>(fetch_help_text());
    pxbObject::activate();
}

bool pxbHelpObject::fetch_help_text()
{
    if (fetched)
        return true;
    lxLink_PMX* pmx = link();
    if (!pmx || pmx->get_help_texts(this) != 0)
        return false;
    const std::string path = text_of(this, keys::pathname);
    if (path.empty() || !FileExists(path))
        return false;
    // Set only after the back end has answered 0 and the file exists, so after a failure the next
    // call asks again.
    fetched = true;
    set_local_file(path);
    return true;
}
