#pragma once

#include <model/core/lxSubscriber.h>

#include <platform/Service.h>

#include <functional>

class OC_Document;
class lxTree;
class sPublisher;
class cTreeNode;

// The ERP menu branch's subscriber of one document: builds the ERP root below the user object when
// the user's start-up options name "MB", opens ERP objects from the history and the list pane, and
// starts sessions from shortcuts. Refers to the work tree (not owned). Its document is the record
// its stamp names, found afresh for every event, so that it works on its own document (not the
// active one) and never on a record that has gone.
class erpController : public lxSubscriber
{
public:
    // The work tree has gone: the controller reaches no tree from now on.
    void forget_tree() { tree = nullptr; }
    // Whether an event's publisher is a row of the list pane.
    using ListRowTest = std::function<bool(sPublisher*)>;

    // For the document active now.
    explicit erpController(lxTree* tree);
    // For the record (not owned) that makes it, whichever document is active.
    erpController(lxTree* tree, OC_Document* record);

    void process(sEvent& event) override;

    // Installed by the list pane; while it is empty no publisher is a list row.
    static Service<ListRowTest>& list_row_test();

private:
    void build_startup_menu(sEvent& event);
    void open_erp_object(sEvent& event);
    void open_path(sElement* context);
    bool start_session(const std::string& code);
    // The record this controller belongs to; null when it has gone.
    OC_Document* own_document() const;

    lxTree* tree = nullptr; // not owned
};
