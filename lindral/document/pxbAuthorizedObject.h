#pragma once

#include <document/pxbObject.h>

// A process-browser object that roles are authorised for (processes, activities, applications,
// sub-applications). It takes its process and role from its ancestors, and its temporary
// children (help, URLs, sub-application lists) once it is read in. Owns its roles element.
class pxbAuthorizedObject : public pxbObject
{
public:
    pxbAuthorizedObject() = default;
    ~pxbAuthorizedObject() override;

    // The element's own, then the temporary children.
    void sync_in() override;
    // "process.id" from the nearest process (its "nested.proc.id" when set), "role.id" from the
    // nearest role.
    void inherit_ids() override;
    // Once: the support applications, asked for only when "has.support.app" is 1.
    int expand() override;
    // Asked once and kept.
    sElement* get_roles() override;

protected:
    sElement* roles = nullptr; // owned; null until asked
};
