#pragma once

#include <document/pxbTempObject.h>

// A web address of a process-browser object ("url" of an application, "process_url" of a
// process), opened in the browser control.
class pxbUrlObject : public pxbTempObject
{
public:
    pxbUrlObject();

    // As a temporary object's.
    void inherit_ids() override;
    // The ids, then the parent's "url" (or "proc.url" for a process) as "url" and "description".
    void refresh_from_parent() override;
    // The base event with "url" the object's description.
    sAttributes* make_activation_event() override;
    // Without a usable browser control, tells the user; else the event.
    void activate() override;
};
