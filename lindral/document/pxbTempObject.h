#pragma once

#include <document/pxbObject.h>

// A temporary child that the metamodel declares for a process-browser object (help texts, URLs,
// sub-application lists): it is not asked for but made from its parent's values.
class pxbTempObject : public pxbObject
{
public:
    pxbTempObject() = default;

    // "id" and "process.id" from the parent's keys that its "temp_id" and "temp_proc_id" name,
    // "role.id" as the parent's.
    void inherit_ids() override;
    // The ids again, the value under "link.name" and the parent's "description".
    void refresh_from_parent() override;
};
