#pragma once

#include <model/core/CoreObject.h>

// The signed-on user: the top of the document's own part of the work tree. It has no children of
// its own; its first expansion publishes "insert_user_children_event" with the user's start-up
// options, and the controllers that answer insert their roots below it in order.
class userObject : public CoreObject
{
public:
    userObject();

    // Panes 39147, 39151 and 39149 cleared.
    void show_status() override;
    // Once: publishes "insert_user_children_event", links what was inserted to the metamodel
    // and publishes "synchronize_nodes_event"; answers the number of children.
    int expand() override;
    // Built once and kept: group "General" with the seven connection rows.
    sElement* get_properties() override;

    // Inserts the core object (ownership passes to this object) before the first child whose
    // order number is not less than its own, else last; equal numbers put the newcomer first.
    [[nodiscard]] int insert_ordered(CoreObject* child);
};
