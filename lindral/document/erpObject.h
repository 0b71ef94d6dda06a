#pragma once

#include <model/core/CoreObject.h>

#include <platform/Service.h>

#include <functional>
#include <string>

class lxLink_ERP;

// An object of the ERP menu branch below the user: the start-up menu's root ("erp_root"), and the
// base of the folders and sessions that the back end's menu files describe. A folder's children
// are read on its first expansion from the menu file of its "id" in the document's ERP nodes
// folder, which the back end writes on request. Sorts after the objects of order -1 and before
// the process browser (order 1).
class erpObject : public CoreObject
{
public:
    // Finds the ERP query link of a document (not owned); null: offline, nothing is asked.
    using LinkFinder = std::function<lxLink_ERP*(OC_Document*)>;

    erpObject();
    ~erpObject() override;

    // Copies "id" into "activity_code".
    void sync_in() override;
    // Pane 39147 the id, pane 39151 "company: description", pane 39149 cleared.
    void show_status() override;
    // Reads the menu file once (asking the back end for it when missing; a ghost folder reads
    // none, its children came with its parent's file); answers the number of children.
    int expand() override;
    // Rebuilt on every call: group "General" with the user and the company.
    sElement* get_properties() override;

    // Starts the back-end session named by the object's "id" in the document's company.
    bool start_session(sElement* object);

    // Installed by the application core, or by a stand-in before it; empty: offline.
    static Service<LinkFinder>& link_finder();
    // The ERP link of the document; null when none is known.
    static lxLink_ERP* find_link(OC_Document* document);
    // The path of the menu file of `id` in `folder`, a name that stays inside the folder.
    static std::string menu_file_name(const std::string& id);

protected:
    // A fresh "properties" element with the group "General"; the caller owns it.
    sElement* build_properties();
    // Puts the "Details" group first: `label_id` labels the object's code.
    void add_details(sElement* element, unsigned label_id);
};
