#pragma once

#include <model/bus/sPublisher.h>
#include <model/core/lxSubscriber.h>

#include <memory>
#include <string>
#include <vector>

class OC_Document;
class cTreeNode;
class lxRefresherHost;
class lxTree;
class sElement;
class sEvent;

// Reloads the back-end parts of one document's work tree (the process browser and the ERP menus)
// on the refresh events while keeping the user's view of the tree: the expanded nodes, the
// selection and the process shown. After a document was opened it also applies the user's
// start-up options and restores the tree state saved with the document.
//
// It subscribes to "refresh_event" alone: the kinds the metamodel bases on it
// ("refresh_all_event", "refresh_erp_event", "refresh_pxb_event",
// "refresh_just_opened_doc_event") reach it through that one subscription, each once. It is a
// publisher too: what it publishes while reloading is not the user's doing, so receivers test the
// publisher (events from the refresher are not interactive). The document record owns it. It
// reaches the record and the panes through the installed lxRefresherHost.
class lxRefresher : public lxSubscriber, public sPublisher
{
public:
    // `document` (not owned) is the record whose trees are reloaded. The options in force are the
    // stored start-up options.
    explicit lxRefresher(OC_Document* document);
    ~lxRefresher() override;

    // Keeps the record's user node, process-browser folder node and ERP root node, which the
    // record has set before.
    void attach_document(OC_Document* document);
    // The record's work tree has died: the nodes kept from it are gone, and a later refresh
    // request finds nothing to reload.
    void forget_tree();

    // The refresh request; runs synchronously inside the publishing of the event.
    void process(sEvent& event) override;

    OC_Document* get_document() const { return document; }
    sElement* get_user_node() const { return user_node; }
    sElement* get_pxb_folder_node() const { return pxb_folder_node; }
    sElement* get_erp_root_node() const { return erp_root_node; }

protected:
    // An element with a node's type, "id" and "level"; the records and the selection path.
    using Records = std::vector<std::unique_ptr<sElement>>;

    lxTree* get_tree() const;
    void remember_path(sElement* node, int level_offset);
    void reload_all();
    void reload_pxb(bool alone);
    void reload_erp(bool alone);
    void reannounce_selection();
    void reselect_outside_reload();
    void reset_component_icons();
    void reload_subtree(sElement* root, unsigned label);
    void reexpand(sElement* from);
    void restore_user();
    void apply_options(bool with_messages);
    void remove_root(sElement*& root);
    void restore_saved_state();
    void restore_process_view();
    // Gives the event this refresher's document stamp.
    void stamp(sElement* event) const;

    OC_Document* document;               // not owned; owns this refresher
    sElement* user_node = nullptr;       // not owned; in the record's work tree
    sElement* pxb_folder_node = nullptr; // not owned
    sElement* erp_root_node = nullptr;   // not owned
    bool fallback_made = false;          // the user id once stood in for an empty display name
    std::string current_options;
    std::string new_options;
    Records expanded_records; // emptied after each request
    Records selection_path;   // by level; emptied after each request
    lxRefresherHost* host = nullptr; // not owned; the host of the request running
};
