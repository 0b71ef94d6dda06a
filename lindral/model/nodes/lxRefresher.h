#pragma once

#include <model/bus/sPublisher.h>
#include <model/core/lxSubscriber.h>

class OC_Document;
class sElement;

// Reloads the trees of one document on the refresh events: "refresh_event" and the kinds the
// metamodel bases on it ("refresh_all_event", "refresh_erp_event", "refresh_pxb_event",
// "refresh_just_opened_doc_event"), each heard once. It is a publisher too: what it publishes while reloading is
// not the user's doing, so receivers test the publisher (events from the refresher are not
// interactive). The document record owns it.
class lxRefresher : public lxSubscriber, public sPublisher
{
public:
    // `document` (not owned) is the record whose trees are reloaded.
    explicit lxRefresher(OC_Document* document);
    ~lxRefresher() override;

    // Keeps the record's user node, process-browser folder node and ERP root node, which the
    // record has set before.
    void attach_document(OC_Document* document);

    OC_Document* get_document() const { return document; }
    sElement* get_user_node() const { return user_node; }
    sElement* get_pxb_folder_node() const { return pxb_folder_node; }
    sElement* get_erp_root_node() const { return erp_root_node; }

protected:
    OC_Document* document;               // not owned; owns this refresher
    sElement* user_node = nullptr;       // not owned; in the record's work tree
    sElement* pxb_folder_node = nullptr; // not owned
    sElement* erp_root_node = nullptr;   // not owned
};
