#pragma once

#include <document/erpObject.h>

// A session of the ERP back end ("erp_session"): opening it starts the session; it has no
// children.
class erpSessionObject : public erpObject
{
public:
    erpSessionObject();
    // Marks the object loaded; sessions have no children.
    int expand() override;
    // The base properties with a "Details" group first: the session's code and description.
    sElement* get_properties() override;
};
