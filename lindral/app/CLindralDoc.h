#pragma once

#include <app/CDocument.h>

#include <model/bus/sPublisher.h>
#include <model/bus/sSubscriber.h>
#include <model/nodes/lxSearchCriteria.h>
#include <model/nodes/lxSearchState.h>

#include <platform/Service.h>

#include <functional>
#include <memory>
#include <string>

class CChildFrame;
class DragEnabler;
class CLindralView;
class OC_Document;
class QWidget;
class SearchDialog;
class TevoLink;
class cTreeNode;
class sEvent;

// The workplace document (".lxd") of the document/view framework. Each one has its record in
// the application core, made with it and deleted when it closes, and decides what creating,
// opening, saving and closing the document means: the sign-on wizard or the command line's
// sign-on for a new document, a connection for an opened one, the save question and the
// settings files. It owns the document's connection to the back end: it makes the automation
// link of the client's release, connects it on demand (the record's query links ask it before
// each call), offers Retry or Cancel when the connection fails and disconnects at the end. It
// owns the Find dialog and the search state too.
//
// Connection states: 3 not yet connected (connect at the next call), 1 retry asked, 2 online,
// 0 offline after the user cancelled a failed connection, until ResetConnectionState.
//
// Every document holds one application lock while it lives (see AppLocks.h). UI thread only.
class CLindralDoc : public CDocument, public sSubscriber, public sPublisher
{
public:
    enum : int { offline = 0, retry_requested = 1, online = 2, not_connected = 3 };
    // The document server's class and the interface of its (memberless) automation object.
    static constexpr const char* class_id = "{AC530B08-C714-11D2-AB30-0008C782F290}";
    static constexpr const char* interface_id = "{1FBFD4AF-D16F-11D2-AB3A-0008C782F290}";

    // Runs the sign-on wizard for a new document over `parent`: IDOK when the user finished it,
    // IDCANCEL when not. Installed by the program; without one every wizard counts as cancelled.
    using SignOnWizard = std::function<int(CLindralDoc& doc, QWidget* parent)>;
    static Service<SignOnWizard>& sign_on_wizard();

    // Starts the local server of the back end that the document at `path` connects to, without
    // waiting for it, so that it comes up while the program builds its windows; the document's
    // connection then waits only for what is left. Nothing is started for a document whose
    // connection would start no server (its client configuration file gone, its class not
    // registered) or where one already serves the class or runs as the user's client.
    static void StartBackEndAhead(const std::string& path);

    CLindralDoc();
    // Closes the Find dialog, disconnects and gives back the document's own application lock.
    ~CLindralDoc() override;

    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    void OnCloseDocument() override;
    bool SaveModified() override;
    void SetPathName(const std::string& path, bool add_to_mru = true) override;

    // True when connected (or nothing had to be done), false when offline.
    bool ConnectBackEnd();
    // Ends and deletes the link and forgets the client's release.
    void DisconnectBackEnd();
    // Connect again at the next back-end call (the sign-on wizard's configuration changed).
    void ResetConnectionState();
    int GetConnectionState() const { return connection_state; }
    OC_Document* GetCoreDocument() const { return core_document; }
    // The document's first view; null until views exist.
    // The view of the document's child frame; null without one.
    CLindralView* GetLindralView() const;
    void SetChildFrame(CChildFrame* frame) { child_frame = frame; }
    CChildFrame* GetChildFrame() const { return child_frame; }
    // The automation link of the current connection (owned here); null while disconnected.
    TevoLink* GetLink() const { return link.get(); }
    const std::string& GetProgId() const { return prog_id; }
    bool IsOpened() const { return opened; }
    bool IsSaveOnClose() const { return save_on_close; }

    // The modeless Find dialog, made on first use, searching from `node` (null: the work tree's
    // selected node).
    void ShowSearchDialog(cTreeNode* node);
    void HideSearchDialog();
    SearchDialog* GetSearchDialog() const { return search_dialog.get(); }
    lxSearchCriteria& GetSearchCriteria() { return search_criteria; }
    lxSearchState& GetSearchState() { return search_state; }

    // A dropped workplace document is opened as a document of its own.
    void process(sEvent& event) override;

    // Signs on with the command line's switches: fills this document's record, binds the cache
    // folder and finishes the opening. The document is titled with the user and never saved.
    bool SignOnFromCommandLine();
    // Gives the record a cache folder name of its own ("<computer>_<n>").
    void AssignCacheDirectory();
    // What a connection brings: the start-up options, the back end's user and the user node's
    // description, into this document's record.
    void AfterConnect();
    // What every made or opened document does last.
    bool AfterOpen();

private:
    // Steps 9 and 10 of a connection: 0 connected, else the link's code.
    int connect_link();
    // Asks Retry or Cancel; `reason` says what is missing.
    bool connection_failed(const std::string& reason);
    // Puts the document's file at the front of the application's recent files, once written.
    void list_as_recent() const;

    CChildFrame* child_frame = nullptr;   // not owned; the document's child frame
    OC_Document* core_document = nullptr; // not owned; the application core owns the record
    bool opened = false;
    bool save_on_close = true;
    std::string prog_id;
    std::unique_ptr<TevoLink> link;
    bool connect_requested = true;
    lxSearchCriteria search_criteria;
    lxSearchState search_state;
    std::unique_ptr<SearchDialog> search_dialog;
    // Starts the drags of this document's items.
    std::unique_ptr<DragEnabler> drag_enabler;
    int connection_state = not_connected;
    bool holds_lock = false; // the application lock this document took
};
