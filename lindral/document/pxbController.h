#pragma once

#include <model/core/lxSubscriber.h>

#include <platform/Service.h>

#include <functional>

class OC_Document;
class lxTree;
class pxbProcess;
class sElement;

// The process browser's subscriber of one document: makes the browser's root below the user
// when the start-up options name "PB", opens what history events name (processes, sub-
// application lists, help texts), toggles the view filters, expands or collapses the selected
// subtree and redraws the process nodes when the days of recent changes change. Refers to the
// work tree (not owned); its document is the record its stamp names, found afresh each time.
class pxbController : public lxSubscriber
{
public:
    // The work tree has gone: the controller reaches no tree from now on.
    void forget_tree() { tree = nullptr; }
    // Refreshes the list pane of the active child frame.
    using ListRefresher = std::function<void()>;

    // For the record (not owned) that makes it; null: the document active now.
    explicit pxbController(lxTree* tree, OC_Document* record = nullptr);

    void process(sEvent& event) override;

    // Installed by the list pane; while it is empty there is no list to refresh.
    static Service<ListRefresher>& list_refresher();

private:
    void insert_browser_root(sEvent& event);
    void open_history(sEvent& event);
    // Marks the node as the process shown and remembers it as the only child of its object's
    // record's gct/process_view; with `select` it also becomes the selected node.
    static void show_in_process_view(pxbProcess& node, bool select);
    // Walks the path from the tree's root, letting every node on the way (and the last) load
    // its children.
    void open_path(sElement* context);
    // The record this controller belongs to; null when it has gone.
    OC_Document* own_document() const;

    lxTree* tree = nullptr; // not owned
};
