/*
 * Adds the activity code to the status panes and the object's attributes to the activation event.
 */
#include <document/pxbApplicationObject.h>

#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/sAttributeCopier.h>
#include <model/status/StatusPanes.h>

void pxbApplicationObject::show_status()
{
    // The base writes the identity pane too, so the activity code has to be set after it.
    pxbObject::show_status();
    SetStatusPaneText(status_pane::identity, text_of(this, keys::activity_code));
}

sAttributes* pxbApplicationObject::make_activation_event()
{
    sAttributes* event = pxbObject::make_activation_event();
    sAttributeCopier copier(event);
    loop(copier);
    return event;
}
