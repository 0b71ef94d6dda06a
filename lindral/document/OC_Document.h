#pragma once

#include <document/BackEndAnswers.h>
#include <document/CacheFolders.h>
#include <document/SettingsStore.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sPublisher.h>
#include <model/core/lxEventFactory.h>
#include <model/nodes/FilterOwner.h>

#include <kesto/sType.h>

#include <cassert>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

class CLindralDoc;
class CLindralView;
class DocumentLinks;
class ObjectContainer;
class ProcessDoc;
class TevoLink;
class aStarter;
class erpController;
class lxFilter;
class lxLink_ERP;
class lxLink_PMX;
class lxRefresher;
class lxSearchCriteria;
class lxSearchState;
class lxTree;
class pxbController;
class pxbSynchronizer;
class sAttributes;
class sElement;
class userController;

// Owns one part of a document whose class another subsystem defines: whoever makes the part
// hands over its deleter with it (make_document_part), so this header needs only the
// declaration of the class.
template <class T> using DocumentPart = std::unique_ptr<T, void (*)(T*)>;
template <class T, class... Args> DocumentPart<T> make_document_part(Args&&... args)
{
    return DocumentPart<T>(new T(std::forward<Args>(args)...), [](T* part) { delete part; });
}

// The model side of one open workplace document: the record that the document of the document
// and view framework (CLindralDoc) has exactly one of, made by the application core with the
// document and deleted when it closes. It owns the document's core objects (its ObjectContainer),
// its settings store, its controllers, diagram document and view filter, its query links, what
// the back end hands out once per connection (BackEndAnswers: the company, the navigator server,
// the client release and the current date) and its cache folders (CacheFolders). Events about
// the document's trees are published through it. Its settings operations go to its settings
// store (SettingsStore).
//
// Ownership: everything the fields say "owned" dies with the record, in the order the destructor
// gives; the work tree, the view and the document are not owned. UI thread only.
class OC_Document : public sPublisher, public FilterOwner
{
public:
    // The path every new record starts with until the document gets its own.
    static constexpr const char* placeholder_path = "tempFileName";
    // The version of a settings element made fresh for a kind whose file holds none.
    static constexpr const char* settings_version = SettingsStore::settings_version;
    // How many programs the run-program list keeps.
    static constexpr int run_program_limit = 15;

    explicit OC_Document(CLindralDoc* doc);
    OC_Document(const OC_Document&) = delete;
    OC_Document& operator=(const OC_Document&) = delete;
    // Deletes the container, the controllers, the refresher, the starter, the settings, the
    // diagram document and the filter, in this order, then the record's temporary cache folder
    // and the query links.
    ~OC_Document() override;

    // The path the next new record takes (the file a document is about to be opened from).
    static void set_pending_path(const std::string& path);

    CLindralDoc* get_document() const { return lindral_doc; }
    lxTree* get_tree() const { return tree; }
    lxRefresher* get_refresher() const { return refresher.get(); }
    ObjectContainer* get_container() const { return object_root.get(); }
    ProcessDoc* get_process_doc() const { return process_doc.get(); }
    lxFilter* get_filter() const { return filter.get(); }
    void set_path(const std::string& text) { settings->set_document_path(text); }
    // The document's file: get_file_name("lindraldoc").
    std::string get_path_name() { return get_file_name(types::lindraldoc); }
    void set_view(CLindralView* view) { lindral_view = view; }
    CLindralView* get_view() const { return lindral_view; }
    sElement* get_user_node() const { return user_node; }
    sElement* get_pxb_root() const { return pxb_folder_node; }
    sElement* get_erp_root() const { return erp_root_node; }
    // Stops keeping the node as the process-browser or ERP root (the refresher removed it).
    void forget_root(const sElement* root)
    {
        if (root && root == pxb_folder_node)
            pxb_folder_node = nullptr;
        if (root && root == erp_root_node)
            erp_root_node = nullptr;
    }

    // The record's identity among the records alive: the value of its stamps. Never 0.
    int get_identity() const { return identity; }
    // Sets the element's "stamp" to this record's identity; nothing for a null element.
    void stamp(sElement* element) const;

    // Binds the work tree (not owned) and builds it from the saved user node or a fresh one. Null
    // unbinds it: neither the record nor its controllers keep a pointer into the tree.
    void attach_tree(lxTree* work_tree);
    // The core object of the work tree's selected node; null without a tree, a selection or a
    // bound core object.
    sAttributes* get_current_object() const;

    // Answers given in place of the record's own query links (not owned; null: the record's own
    // links answer once it has an automation link, otherwise nothing is asked, as offline).
    void set_links(DocumentLinks* links) { this->links = links; }
    DocumentLinks* get_links() const { return links; }

    // The query links, bound to this record.
    lxLink_ERP& get_erp_link() { return *erp_link; }
    lxLink_PMX& get_pmx_link() { return *pmx_link; }
    // The document's automation link (not owned; null: none, the query links ask nothing). The
    // connection belongs to the workplace document, which hands its link over.
    void set_tevo_link(TevoLink* link) { tevo_link = link; }
    TevoLink* get_tevo_link() const { return tevo_link; }
    // What the query links call before each back-end call: the workplace document connects (or
    // finds itself offline) and answers whether it is connected. Empty: connected only while
    // the automation link handed over is.
    void set_back_end_connector(std::function<bool()> connector)
    {
        back_end_connector = std::move(connector);
    }
    // Connects through the workplace document's connector: true once connected, false when it
    // stays offline; without a connector, whether the automation link handed over is connected.
    bool connect_back_end();
    // The search criteria and search state the workplace document owns and hands over (not
    // owned; null until it does). The Find dialog of the active document works on them.
    void set_search_records(lxSearchCriteria* criteria, lxSearchState* state)
    {
        search_criteria = criteria;
        search_state = state;
    }
    lxSearchCriteria* get_search_criteria() const { return search_criteria; }
    lxSearchState* get_search_state() const { return search_state; }
    // Set once the ERP menu library did not answer: the ERP link skips its calls from then on.
    bool is_erp_menu_unavailable() const { return erp_menu_unavailable; }
    void set_erp_menu_unavailable(bool unavailable) { erp_menu_unavailable = unavailable; }

    // The controllers made by attach_tree (owned); null before.
    erpController* get_erp_controller() const { return erp_controller.get(); }
    userController* get_user_controller() const { return user_controller.get(); }
    pxbSynchronizer* get_synchronizer() const { return synchronizer.get(); }

    // Cached answers of the back end (see BackEndAnswers).
    int get_current_date() { return back_end_answers.get_current_date(); }
    // The request context of process-model calls as tagged text.
    std::string get_dataset_text();
    // The text of `key` in sct/pmx/dataset.
    std::string get_dataset_value(const sKey& key);
    int get_company() { return back_end_answers.get_company(); }
    const std::string& get_company_description()
    {
        return back_end_answers.get_company_description();
    }
    // Also shows the company in the status bar when it changed while an ERP node is selected.
    void update_company();
    // Of the settings sct/tdn.
    void update_navigator_server();
    std::string get_navigator_host() { return back_end_answers.get_navigator_host(); }
    std::string get_navigator_port() { return back_end_answers.get_navigator_port(); }
    // Of the client version sct/erp/TevoConnection/tw_version.
    bool is_release4() { return back_end_answers.is_release4(); }
    void reset_release() { back_end_answers.reset_release(); }
    void set_command_line_sign_on();
    bool is_command_line_sign_on() const { return command_line_sign_on; }

    // The document's own folder of cached back-end files, created; with a kind, that place's
    // folder below it, created. Empty when the cache place cannot be had. A record without a
    // file has a folder no other record or run shares (see CacheFolders); one with a file, the
    // folder named by gct/general/cache/cache_directory.
    std::string get_cache_directory();
    std::string get_cache_directory(const char* kind);

    // The most-recently-used list of programs, gct/erp/run_prog (created when missing).
    sElement* get_run_programs();
    // Puts `id` first in the list, drops its older copies and keeps the newest 15.
    void add_run_program(const std::string& id);

    // Copies the client configuration named in sct/erp/TevoConnection into the connection
    // settings and registers the configuration's automation server.
    void read_client_configuration();
    // The settings store's operations (see SettingsStore).
    sElement* get_settings(const sType& kind, std::initializer_list<sType> path = {})
    {
        return settings->get_settings(kind, path);
    }
    // The counted form: get_settings(kind, n, type1, ..., typeN).
    template <class... Types> sElement* get_settings(const sType& kind, int n, const Types&... path)
    {
        static_assert((std::is_convertible_v<const Types&, sType> && ...));
        assert(n == int(sizeof...(Types)) && "n counts the types that follow");
        return get_settings(kind, {sType(path)...});
    }
    std::string get_file_name(const sType& kind) { return settings->get_file_name(kind); }
    bool is_damaged(const sType& kind) const { return settings->is_damaged(kind); }
    bool is_gct_from_shared() const { return settings->is_gct_from_shared(); }
    // Stores the work tree's state and the pane sizes in the gct settings, then writes the
    // settings files of the installation mode. 0 every file written; otherwise the number of
    // files not written (the user has been told of each).
    int save();

    // The view filter's flags: gct/pmx/filter.
    sAttributes* get_filter_settings() override;

private:
    friend class ObjectCore;

    // What the query links ask of this record, and the record's own answers through them.
    class LinkHost;
    class OwnLinks;

    // Who answers the back-end questions: the links given, else the record's own links while it
    // has an automation link; null: offline.
    DocumentLinks* answers();

    // The record whose cache places are being resolved (get_cache_directory with a kind); the
    // application core's cache-folder finder answers for it instead of the active record.
    static OC_Document* placing;

    // A text of sct/erp/TevoConnection.
    std::string connection_value(const sKey& key);

    sElement* user_node = nullptr;                // not owned; the work tree's "user_node"
    sElement* pxb_folder_node = nullptr;          // not owned; the user node's "pxb_folder_node"
    sElement* erp_root_node = nullptr;            // not owned; the user node's "erp_root_node"
    std::unique_ptr<SettingsStore> settings;      // owned; holds the document file's path
    std::unique_ptr<ProcessDoc> process_doc;      // owned; the diagram document
    CLindralDoc* lindral_doc = nullptr;           // not owned
    lxTree* tree = nullptr;                       // not owned; bound by attach_tree
    std::unique_ptr<ObjectContainer> object_root; // owned; root of the core objects
    // Owned; made by attach_tree. Their classes come with the subsystems that define them.
    DocumentPart<userController> user_controller{nullptr, nullptr};
    DocumentPart<pxbController> pxb_controller{nullptr, nullptr};
    DocumentPart<erpController> erp_controller{nullptr, nullptr};
    DocumentPart<pxbSynchronizer> synchronizer{nullptr, nullptr};
    std::unique_ptr<lxRefresher> refresher; // owned; made by attach_tree
    DocumentPart<aStarter> starter{nullptr, nullptr};
    lxEventFactory event_factory;
    std::unique_ptr<lxFilter> filter;            // owned; the view filter
    CLindralView* lindral_view = nullptr;        // not owned; set by the view
    DocumentLinks* links = nullptr;              // not owned; answers in place of the record's own
    TevoLink* tevo_link = nullptr;               // not owned; the document's automation link
    std::function<bool()> back_end_connector;    // the workplace document's connection on demand
    lxSearchCriteria* search_criteria = nullptr; // not owned; the workplace document's
    lxSearchState* search_state = nullptr;       // not owned; the workplace document's
    bool erp_menu_unavailable = false;
    // Owned; a link goes before its host and the answers made of it.
    std::unique_ptr<LinkHost> link_host;
    std::unique_ptr<lxLink_ERP> erp_link;
    std::unique_ptr<lxLink_PMX> pmx_link;
    std::unique_ptr<OwnLinks> own_links;
    BackEndAnswers back_end_answers;
    bool command_line_sign_on = false;
    int identity;                         // the stamp value
    CacheFolders cache_folders{identity}; // after the identity they are named with
};
