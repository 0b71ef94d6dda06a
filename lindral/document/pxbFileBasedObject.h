#pragma once

#include <document/pxbAuthorizedObject.h>

// A file-based activity: the starter runs or opens the file that its "argument" names.
class pxbFileBasedObject : public pxbAuthorizedObject
{
public:
    pxbFileBasedObject() = default;

    // The base event with the object's "argument".
    sAttributes* make_activation_event() override;
};
