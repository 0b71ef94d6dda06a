#pragma once

#include <model/bus/NonCopyable.h>

#include <platform/Service.h>

#include <initializer_list>

class CLindralDoc;
class OC_Document;
class lxSearchCriteria;
class lxSearchState;
class lxTree;
class sElement;
class sType;

// What the panes ask of the application core and its document records: finding the record of a
// workplace document, binding a work tree to the active document and the top nodes a record
// keeps. The core implements it and installs itself while it lives; as long as none is installed
// there are no documents, and the panes work on none.
class DocumentCore : NonCopyable
{
public:
    // Uninstalls itself when it is the one installed.
    virtual ~DocumentCore();

    // The record of a workplace document (not owned); null when it has none.
    virtual OC_Document* find_document(CLindralDoc* document) = 0;
    // Binds the work tree (not owned) to the active document; nothing when none is active.
    virtual void attach_tree(lxTree* tree) = 0;
    // The user node, process-browser folder node and ERP root node that a record keeps (not
    // owned); null when it has none.
    virtual sElement* get_user_node(OC_Document* record) = 0;
    virtual sElement* get_pxb_root(OC_Document* record) = 0;
    virtual sElement* get_erp_root(OC_Document* record) = 0;
    // Told by a dying work tree: the record the stamp names forgets the tree when it is bound to
    // it. The base knows no records.
    virtual void release_tree(const sElement* stamp, lxTree* tree) {}
    // The work tree bound to the active document (not owned); null when none. The base knows
    // no documents.
    virtual lxTree* get_active_tree() const { return nullptr; }
    // The search criteria and search state the active document owns (not owned); null when none.
    virtual lxSearchCriteria* get_search_criteria() const { return nullptr; }
    virtual lxSearchState* get_search_state() const { return nullptr; }
    // Connects the active document's back-end link; returns once connected or once the user chose
    // to stay offline. The base does nothing.
    virtual void connect_back_end() {}
    // The open record whose stamp the element carries (not owned); null when none. The base
    // knows no records.
    virtual OC_Document* find_stamped_record(const sElement* stamped) { return nullptr; }
    // The active document's record (not owned); null when none. The base knows no records.
    virtual OC_Document* get_active_record() { return nullptr; }
    // The record's settings element of the kind ("sct", "gct") at the path (not owned); null
    // without a record or such an element.
    virtual sElement* get_record_settings(OC_Document* record, const sType& kind,
                                          std::initializer_list<sType> path)
    {
        return nullptr;
    }
    // Has the record ask the back end for the current company.
    virtual void update_company(OC_Document* record) {}
};

// The core in use (not owned); null when none.
Service<DocumentCore*>& document_core();
