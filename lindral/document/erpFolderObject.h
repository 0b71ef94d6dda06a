#pragma once

#include <document/erpObject.h>

// A menu of the ERP back end ("erp_folder"): its children come from its menu file.
class erpFolderObject : public erpObject
{
public:
    erpFolderObject();
    // The base properties with a "Details" group first: the folder's code and description.
    sElement* get_properties() override;
};
