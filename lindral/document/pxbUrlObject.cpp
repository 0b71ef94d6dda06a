/*
 * Turns an address held by the parent into an object that the browser control can open. Refreshing
 * stores the address twice, and activation sends the copy in the description.
 */
#include <document/pxbUrlObject.h>

#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/status/BrowserControl.h>

pxbUrlObject::pxbUrlObject()
{
    loaded = true;
}

void pxbUrlObject::inherit_ids()
{
    pxbTempObject::inherit_ids();
}

void pxbUrlObject::refresh_from_parent()
{
    const sElement* parent = get_parent();
    if (!parent)
        return;
    inherit_ids();
    // An object of any type but "url" reads the process address.
    const sValue url = parent->get_value(is_of_type(types::url) ? keys::url : keys::proc_url);
    set_attribute(this, keys::url, url);
    set_attribute(this, keys::description, url);
}

sAttributes* pxbUrlObject::make_activation_event()
{
    sAttributes* event = pxbObject::make_activation_event();
    set_attribute(event, keys::url, get_value(keys::description));
    return event;
}

void pxbUrlObject::activate()
{
    // Checked first, so that no activation event goes out without a usable control.
    if (!browser_usable().get()) {
        ReportBrowserTooOld();
        return;
    }
    pxbObject::activate();
}
