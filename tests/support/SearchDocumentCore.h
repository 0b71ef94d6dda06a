#pragma once

// The active document as the Find dialog sees it, installed while it lives: one work tree, its
// search criteria and state, and a count of the back-end connections asked for.

#include <model/core/DocumentCore.h>
#include <model/nodes/lxSearchCriteria.h>
#include <model/nodes/lxSearchState.h>

class SearchDocumentCore : public DocumentCore
{
public:
    explicit SearchDocumentCore(lxTree* tree) : tree(tree), installed(document_core(), this) {}
    OC_Document* find_document(CLindralDoc*) override { return nullptr; }
    void attach_tree(lxTree*) override {}
    sElement* get_user_node(OC_Document*) override { return nullptr; }
    sElement* get_pxb_root(OC_Document*) override { return nullptr; }
    sElement* get_erp_root(OC_Document*) override { return nullptr; }
    lxTree* get_active_tree() const override { return tree; }
    lxSearchCriteria* get_search_criteria() const override { return &criteria; }
    lxSearchState* get_search_state() const override { return &state; }
    void connect_back_end() override { ++connects; }

    lxTree* tree; // not owned
    mutable lxSearchCriteria criteria;
    mutable lxSearchState state;
    int connects = 0;
    ScopedService<DocumentCore*> installed;
};
