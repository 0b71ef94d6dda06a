#pragma once

#include <document/pxbTempObject.h>

// The help text of a process-browser object, a file the back end writes into the cache.
class pxbHelpObject : public pxbTempObject
{
public:
    pxbHelpObject() = default;

    // "type" the parent's type name and "nested.proc.id" the parent's; nothing to load.
    void sync_in() override;
    // As a temporary object's.
    void inherit_ids() override;
    void refresh_from_parent() override;
    // The base event with the help file's "pathname".
    sAttributes* make_activation_event() override;
    // Without a usable browser control, tells the user; else the help text, then the event.
    void activate() override;

    // True when the help text is (or already was) in the cache; its path is then in
    // "pathname" and in the local file.
    bool fetch_help_text();
};
