#pragma once

#include <document/pxbObject.h>

// The root of the process browser ("pxb_folder"), made by the process-browser controller below
// the user: its children are the user's roles, asked for on behalf of the user.
class pxbFolderObject : public pxbObject
{
public:
    pxbFolderObject() = default;

    // The element's own; then the browser's description and "id" 1.
    void sync_in() override;
    // Once the back end answers: the user's roles, moved below the folder.
    int expand() override;
    // Built once and kept: the user's properties and the group "General" last; the folder's
    // "user_description" comes from them.
    sElement* get_properties() override;
};
