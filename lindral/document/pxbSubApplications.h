#pragma once

#include <document/pxbTempObject.h>

// The list of sub-applications of an application, shown in a dialog rather than as children.
// Owns the list once asked for.
class pxbSubApplications : public pxbTempObject
{
public:
    pxbSubApplications();
    ~pxbSubApplications() override;

    // The "subapplications" element of the parent, asked for once; null when the parent is no
    // core object.
    sElement* get_subapplications();

private:
    sElement* subapplications = nullptr; // owned; null until asked
};
