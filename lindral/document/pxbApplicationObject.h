#pragma once

#include <document/pxbAuthorizedObject.h>

// An application of the process model: the back end starts it (the starter asks it to).
class pxbApplicationObject : public pxbAuthorizedObject
{
public:
    pxbApplicationObject() = default;

    // As every process-browser object, then pane 39147 the activity code.
    void show_status() override;
    // The base event with a copy of every attribute of the object.
    sAttributes* make_activation_event() override;
};
