#pragma once

#include <model/bus/sPublisher.h>
#include <model/core/DocumentCore.h>
#include <model/core/DocumentStamper.h>

#include <kesto/sPtrArray.h>

#include <platform/Service.h>

#include <functional>
#include <memory>
#include <string>

class CLindralDoc;
class CoreObject;
class DocumentDiagramHost;
class FrameLink;
class OC_Document;
class ObjectContainer;
class ProcessDoc;
class lxTree;
class pxbObjectCalls;
class sAttributes;
class sElement;

// The application core: one object for the whole run that holds the metamodel (the element tree
// defining every element type, attribute default and event type of the model, read from
// "lindral.tvm" at construction), the records of the open workplace documents and which of them
// is active. It stamps events and subscribers with the active document, keeps the per-user
// setting "LastDocName" up to date, names new documents and publishes the document-wide
// "save_all" event. It installs itself as the document stamper, the panes' document core and the
// finder of the active document's cache folder while it lives.
//
// Ownership: the core owns the metamodel and the records (in creation order); `active` only
// points at one of them. A process-wide singleton: instance() makes it, release() deletes it.
// UI thread only.
class ObjectCore : public sPublisher, public DocumentStamper, public DocumentCore
{
public:
    ObjectCore(const ObjectCore&) = delete;
    ObjectCore& operator=(const ObjectCore&) = delete;

    // The core, made (and the metamodel read) on first use.
    static ObjectCore& instance();
    // Deletes the core when it exists; instance() then makes a new one.
    static void release();
    // True while a core exists.
    static bool exists();
    // Marks the main frame as closing: closing documents then leaves "LastDocName" alone, and
    // of the documents saved as they close only the one active now records its path there.
    void begin_close();

    // The main frame, installed by the shell while it exists (not owned; null for none).
    static Service<FrameLink*>& frame_link();

    // Documents.
    // A new record for the document, appended and made active without touching "LastDocName".
    OC_Document* create_document(CLindralDoc* doc);
    // The record of the document; null when it has none.
    OC_Document* find_document(CLindralDoc* doc) override { return record_of(doc); }
    // The record whose identity the element's "stamp" names; null when none does.
    OC_Document* find_document_by_stamp(const sElement* element) const;
    // The record whose path equals `path` ignoring ASCII case; null when none.
    OC_Document* find_document_by_path(const std::string& path) const;
    // True when a record has that path or the file exists.
    bool document_exists(const std::string& path) const;
    // The record of the active MDI child's document; `active` when no child is active; null
    // without a main frame or when the active child's document has no record.
    OC_Document* get_active_document() const;
    CLindralDoc* get_active_lindral_doc() const;
    lxTree* get_active_tree() const override;
    // The object root of `active`; null when no record is active.
    ObjectContainer* get_active_container() const;
    ProcessDoc* get_process_doc(CLindralDoc* doc) const;
    int get_document_count() const { return records.get_count(); }
    // The record at `index` in creation order; null out of range.
    OC_Document* get_document(int index) const { return records.get_at(index); }
    sElement* get_metamodel() const { return metamodel.get(); }
    // The text of the problem met while reading the metamodel; empty when it was read whole.
    const std::string& get_metamodel_problem() const { return metamodel_problem; }
    // Binds the work tree to the active record; nothing when none is active.
    void attach_tree(lxTree* tree) override;
    // The top nodes of a record's work tree (not owned); null without one.
    sElement* get_user_node(OC_Document* record) override;
    sElement* get_pxb_root(OC_Document* record) override;
    sElement* get_erp_root(OC_Document* record) override;
    void release_tree(const sElement* stamp, lxTree* tree) override;
    // The active record's search criteria and search state (not owned); null without an active
    // record or before its workplace document handed them over.
    lxSearchCriteria* get_search_criteria() const override;
    lxSearchState* get_search_state() const override;
    // Connects the active record's back-end link; nothing without an active record.
    void connect_back_end() override;
    OC_Document* get_active_record() override { return get_active_document(); }
    OC_Document* find_stamped_record(const sElement* stamped) override
    {
        return find_document_by_stamp(stamped);
    }
    sElement* get_record_settings(OC_Document* record, const sType& kind,
                                  std::initializer_list<sType> path) override;
    void update_company(OC_Document* record) override;
    // The active record's back-end user name; empty without one.
    std::string get_user_name() const;
    // The caption text of the main frame; null when no record is active. Valid until the next
    // call.
    const char* get_title();

    // Selection and saving.
    // Makes the record (null: none) active and records its path as "LastDocName" ("-" for none)
    // unless the main frame is closing.
    void set_active_document(OC_Document* record);
    void select_document(CLindralDoc* doc);
    // The document's child became active (null: none did); gives its record, or null.
    OC_Document* activate_document(CLindralDoc* doc);
    void assign_new_document_name(CLindralDoc* doc);
    // The first "Untitled<n>.lxd" of the documents place that no record holds and no file has;
    // empty when the place cannot be had.
    std::string make_new_document_name() const;
    // Saves the document's settings, then records its path as "LastDocName" (while the main
    // frame closes, only for the document that was active when it began to). 0 done; non-zero
    // when a settings file was not written (the user has been told).
    int save_document(CLindralDoc* doc);
    // Stores the layout, lets every subscriber store its state ("save_all" with "filename" =
    // path) and writes the record's settings files. 0 done, non-zero as OC_Document::save.
    int save_settings(CLindralDoc* doc, const std::string& path);
    // Clears the selection panes, saves when asked, and deletes the document's record.
    void close_document(CLindralDoc* doc, bool save);

    // Stamps.
    // Writes the active record's stamp into the element; nothing without an active record.
    void stamp(sElement* element) override;
    // Writes the record's stamp when it is one of the open records, else the active record's.
    void stamp_for(const OC_Document* record, sElement* element) override;
    // True when both exist and carry equal "stamp" values.
    static bool same_stamp(const sAttributes* a, const sAttributes* b);

    // Status and idle.
    static void show_status(unsigned id);
    static void show_status_text(const std::string& text);
    void on_idle() {}

    // The remembered active record (not owned).
    OC_Document* get_active() const { return active; }

private:
    ObjectCore();
    ~ObjectCore() override;

    OC_Document* record_of(const CLindralDoc* doc) const;
    // Reads the metamodel file into `metamodel`; a problem is logged and shown.
    void read_metamodel();
    // The folder the lxPlace kinds of the document cache resolve to.
    std::string active_cache_folder() const;

    OC_Document* active = nullptr;       // not owned; one of records, or null
    sPtrArray<OC_Document> records{1};   // owns the records, in creation order
    std::unique_ptr<sElement> metamodel; // owned; of type "metamodel"
    bool closing = false;                // set by begin_close
    // Not owned: the record active when begin_close was called, while it lives; the document
    // the next start reopens.
    const OC_Document* active_at_close = nullptr;
    std::string title;                   // the text get_title hands out
    std::string metamodel_problem;       // why the metamodel was not read whole
    // Not owned: the event definitions installed before the core, put back when it dies.
    sElement* previous_event_definitions = nullptr;
    // What the process-browser nodes ask of their objects, installed while the core lives.
    std::unique_ptr<pxbObjectCalls> node_calls;
    pxbObjectCalls* previous_node_calls = nullptr;
    // Owned; installed for the diagram objects while the core lives.
    std::unique_ptr<DocumentDiagramHost> diagram_objects_host;
};
