#pragma once

#include <model/core/CoreObject.h>

#include <string>

class lxLink_PMX;

// An object of the process browser: the branch below the user that shows the back end's process
// model (roles, processes, activities, applications and their temporary children). Children are
// asked for lazily through the document's process-model link, which caches the answers; an
// object is marked loaded only once the back end answered, so a failed or skipped query is asked
// again on the next expansion. Sorts after the ERP menus.
class pxbObject : public CoreObject
{
public:
    pxbObject();

    // Pane 39151 the company, pane 39149 the model, pane 39147 the object's identity.
    void show_status() override;
    // A process-browser object is never recently changed unless it is a process.
    bool is_recently_changed() override;
    // Once the back end answers: the object's nodes, marked as the server's, then
    // "synchronize_nodes_event". A role first takes "main" from the settings.
    int expand() override;
    // Built once and kept: the back end's properties with the group "General" last.
    sElement* get_properties() override;
    // Publishes "view_roles" with a copy of the roles; nothing without roles.
    void show_roles() override;
    // The roles allowed to use the object (owned by it); the base has none.
    virtual sElement* get_roles();

    // Once per component: asks the back end for the icons of an application object into the
    // document's icons folder and notes their base name in gct/pmx/component_icons.
    void fetch_icons(sElement* object);
    // Starts a process-model object in the back end; true when it answered 0.
    bool start_node(sElement* object);

    [[nodiscard]] int insert(sElement* child) override;
    [[nodiscard]] int insert_at(sElement* child, int index) override;

protected:
    // The document's process-model link; null without a document.
    lxLink_PMX* link() const;
    // "main" := "1" when gct/pmx/process "main" is set and not 0, else "0".
    void set_main();
    // Marks every descendant as the server's and publishes "synchronize_nodes_event".
    void publish_new_children();
    // Ends an expansion whose back-end call answered `result` (negative: no link to ask) with
    // the children from `first` on: on 0 those that repeat an earlier one go (see
    // drop_repeated_members), the object is loaded and its new children published. The number
    // of children.
    int children_loaded(int result, int first);
    // Destroys the members from `first` on that repeat an earlier member of the same type and
    // "id": those earlier ones were rebuilt from the saved work tree of a reopened document, and
    // its nodes show them, so the answer's copies would be listed twice.
    void drop_repeated_members(int first);
    // Appends the group "General" (the request context's rows) as the last child.
    void append_general_group(sElement* element);
    // The text of `key` in sct/pmx/dataset; empty without a document.
    std::string dataset_text(const sKey& key) const;
};
