#include <app/CLindralDoc.h>

#include <app/AppLocks.h>
#include <app/CChildFrame.h>
#include <app/CDocTemplate.h>
#include <app/CLindralApp.h>
#include <app/CLindralView.h>
#include <app/CSplashWnd.h>
#include <app/SessionEnd.h>
#include <backend/lxLink_ERP.h>
#include <backend/lxLink_PMX.h>
#include <model/core/Attributes.h>
#include <shell/servers/DragDrop.h>

#include <backend/Tevo4Link.h>
#include <backend/Tevo5Link.h>
#include <backend/TevoMessageFilter.h>
#include <dialogs/OnlineDialog.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <document/SettingsStore.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/nodes/lxTree.h>
#include <model/places/Installation.h>
#include <model/places/LogError.h>
#include <model/status/StatusPanes.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>
#include <panes/NavigationView.h>
#include <panes/SearchDialog.h>

#include <kesto/sElement.h>

#include <platform/ErrorCodes.h>
#include <platform/Folders.h>
#include <platform/Prompt.h>
#include <platform/RegKey.h>

#include <com/COleMessageFilter.h>
#include <com/ComApi.h>
#include <com/ServerStart.h>

#include <QWidget>

namespace {

// The diagnostic log's text of an entry without its number ("Error 001 : "), for the user.
std::string log_text(int entry)
{
    const std::string text = ErrorText(entry);
    const std::size_t colon = text.find(" : ");
    return colon == std::string::npos ? text : text.substr(colon + 3);
}

void write_last_document_name(const std::string& value)
{
    write_setting_string(true, "Settings", "LastDocName", value);
}

QWidget* main_window()
{
    CLindralApp* app = CLindralApp::instance();
    return app ? app->GetMainWindow() : nullptr;
}

// The ProgID a connection element asks for: its "twc", else the client's standard one.
std::string wanted_prog_id(const sElement* connection)
{
    const std::string twc = text_of(connection, keys::twc);
    return twc.empty() ? std::string(TevoLink::default_prog_id) : twc;
}

} // namespace

Service<CLindralDoc::SignOnWizard>& CLindralDoc::sign_on_wizard()
{
    static Service<SignOnWizard> wizard;
    return wizard;
}

CLindralDoc::CLindralDoc()
{
    AfxOleLockApp();
    holds_lock = true;
    subscribe(types::dropped, nullptr);
    core_document = ObjectCore::instance().create_document(this);
    // The record's query links connect through this document, whichever document is active.
    core_document->set_back_end_connector([this] { return ConnectBackEnd(); });
    // The Find dialog reaches this document's search through the core's active record.
    core_document->set_search_records(&search_criteria, &search_state);
    ResetConnectionState();
}

CLindralDoc::~CLindralDoc()
{
    search_dialog.reset();
    DisconnectBackEnd();
    link.reset();
    unsubscribeAll();
    // Only the lock this document took: the other documents and the automation clients hold
    // theirs still.
    if (holds_lock) {
        holds_lock = false;
        AfxOleUnlockApp();
    }
}

void CLindralDoc::StartBackEndAhead(const std::string& path)
{
    if (!ObjectCore::instance().document_exists(path))
        return;
    // Only looked at: the document's own read, when it opens, tells of files it cannot read.
    SettingsStore settings(path);
    settings.look_only();
    const sElement* connection =
        settings.get_settings(types::sct, {types::erp, types::TevoConnection});
    // The connection would fail on a configuration file that is gone, before starting anything.
    const std::string configuration = text_of(connection, keys::twc_filename);
    if (!configuration.empty() && !Folders::exists(configuration))
        return;
    CLSID clsid;
    if (SUCCEEDED(CLSIDFromProgID(wanted_prog_id(connection), clsid)))
        static_cast<void>(CoStartLocalServer(clsid)); // the connection reports what fails
}

bool CLindralDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return false;
    CLindralApp* app = CLindralApp::instance();
    if (app && app->GetCommandLineInfo().HasConnectionSwitches() && !app->IsCommandLineSignOnUsed())
        return SignOnFromCommandLine();
    ObjectCore& core = ObjectCore::instance();
    core.assign_new_document_name(this);
    write_last_document_name("-");
    SetPathName(core_document->get_path_name(), false);
    CSplashWnd::HideSplashScreen();
    int answer = IDCANCEL;
    if (const SignOnWizard& wizard = sign_on_wizard().get())
        answer = wizard(*this, main_window());
    if (answer == IDCANCEL)
        return false;
    AssignCacheDirectory();
    const bool result = AfterOpen();
    write_last_document_name(core_document->get_path_name());
    SetModifiedFlag();
    return result;
}

bool CLindralDoc::SignOnFromCommandLine()
{
    CLindralApp* app = CLindralApp::instance();
    if (!app)
        return false;
    const LXCommandLineInfo& line = app->GetCommandLineInfo();
    OC_Document* record = core_document;
    sElement* connection = record->get_settings(types::sct, {types::erp, types::TevoConnection});
    set_attribute(connection, keys::tevo_user_name, line.user);
    set_attribute(connection, keys::twc, line.configuration);
    sElement* dataset = record->get_settings(types::sct, {types::pmx, types::dataset});
    set_attribute(dataset, keys::user, line.user);
    set_attribute(dataset, keys::company, line.company);
    set_attribute(dataset, keys::model, line.model);
    set_attribute(dataset, keys::version, line.version);
    set_attribute(dataset, keys::optimization_phase, line.phase);
    for (const sKey* key : {&keys::company_description, &keys::model_description,
                            &keys::version_description, &keys::phase_description})
        set_attribute(dataset, *key, "");
    set_attribute(record->get_settings(types::sct, {types::general, types::user_startup_options}),
                  keys::user_startup_options, "PB");
    // The document keeps no path, so no path name remakes the drag source: without this one,
    // nothing could be dragged out of its trees.
    drag_enabler = std::make_unique<DragEnabler>();
    AssignCacheDirectory();
    const bool result = AfterOpen();
    app->SetCommandLineSignOnUsed();
    save_on_close = false;
    record->set_command_line_sign_on();
    SetTitle(line.user);
    return result;
}

void CLindralDoc::AssignCacheDirectory()
{
    int n = 0;
    RegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo\\Lindral", RegAccess::All) == ERROR_SUCCESS) {
        std::uint32_t last = 0;
        if (key.QueryDword("LastCacheID", last) == ERROR_SUCCESS)
            n = int(last) + 1;
        static_cast<void>(key.SetDword("LastCacheID", std::uint32_t(n)));
    }
    set_attribute(core_document->get_settings(types::gct, {types::general, types::cache}),
                  keys::cache_directory, get_computer_name() + "_" + std::to_string(n));
}

bool CLindralDoc::OnOpenDocument(const std::string& path)
{
    if (!CDocument::OnOpenDocument(path))
        return false;
    static_cast<void>(ConnectBackEnd()); // an offline document opens all the same
    ObjectCore::instance().select_document(this);
    SetPathName(path, true);
    return AfterOpen();
}

CLindralView* CLindralDoc::GetLindralView() const
{
    return child_frame ? child_frame->GetView() : nullptr;
}

bool CLindralDoc::AfterOpen()
{
    // The view binds its frame's panes, then the frame restores its layout.
    if (CLindralView* view = GetLindralView())
        view->BindPanes();
    if (child_frame)
        child_frame->RestorePaneLayout();
    opened = true;
    // The portal tab only once the panes are bound and the settings read: the pane takes the
    // portal's server, port and user from them.
    if (bool(core_document->get_settings(types::gct, {types::tdn})->get_value(keys::enabled)))
        if (NavigationView* pane = child_frame ? child_frame->GetNavigationView() : nullptr)
            static_cast<void>(pane->add_portal_tab()); // a failed tab has shown its message
    return true;
}

bool CLindralDoc::OnSaveDocument(const std::string& path)
{
    ObjectCore& core = ObjectCore::instance();
    if (!path.empty()) {
        OC_Document* holder = core.find_document_by_path(path);
        if (holder && holder != core_document) {
            static_cast<void>(
                Prompt::Message(cResString(string_ids::ApplicationTitle).get_text(),
                                cResString(string_ids::CannotOverwriteOpenDocument).get_text(),
                                Prompt::Icon::warning)
                    .DoModal(main_window()));
            return false;
        }
        SetPathName(path, false);
    }
    core_document->set_path(GetPathName());
    static_cast<void>(core.save_document(this)); // a file not written has been shown
    list_as_recent();
    SetModifiedFlag(false);
    return true;
}

bool CLindralDoc::SaveModified()
{
    if (!IsModified())
        return true;
    // The session ends (logout, SIGTERM) and nobody is left to answer: a named document is
    // saved, as "Yes" would save it.
    if (SessionEnd::Ending())
        return GetPathName().empty() || DoFileSave();
    std::string text = cResString(string_ids::SaveNewDocument).get_text();
    const std::size_t at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, GetPathName());
    const Prompt prompt =
        Prompt::YesNoCancel(cResString(string_ids::ApplicationTitle).get_text(), text);
    switch (prompt.DoModal(main_window())) {
    case IDYES:
        return DoFileSave();
    case IDNO:
        save_on_close = false;
        write_last_document_name("-");
        return true;
    default:
        return false;
    }
}

void CLindralDoc::OnCloseDocument()
{
    // The record is saved while its frame still shows it (the frame's layout is part of what is
    // saved); then the frame and its panes go, before the record whose objects they show.
    if (opened && save_on_close) {
        static_cast<void>(ObjectCore::instance().save_document(this)); // failures were shown
        list_as_recent();
    }
    if (CDocTemplate* owner = GetDocTemplate(); owner && owner->get_frame_host())
        owner->get_frame_host()->destroy_frame(this);
    child_frame = nullptr;
    ObjectCore::instance().close_document(this, false);
    core_document = nullptr;
    CDocument::OnCloseDocument(); // deletes this
}

void CLindralDoc::list_as_recent() const
{
    // The list refuses a file that was not written.
    if (CLindralApp* app = CLindralApp::instance())
        app->AddToRecentFileList(GetPathName());
}

void CLindralDoc::SetPathName(const std::string& path, bool add_to_mru)
{
    CDocument::SetPathName(path, add_to_mru);
    // Remade with each name, for the document active now.
    drag_enabler = std::make_unique<DragEnabler>();
}

void CLindralDoc::ResetConnectionState()
{
    connect_requested = true;
    connection_state = not_connected;
    if (core_document)
        core_document->set_erp_menu_unavailable(false);
}

bool CLindralDoc::ConnectBackEnd()
{
    if (!core_document)
        return false;
    sElement* connection =
        core_document->get_settings(types::sct, {types::erp, types::TevoConnection});
    if (connection_state == offline)
        return false;
    // The configured server changed while connected: connect to the new one. The standard
    // ProgID stands for an empty "twc", so an empty one is no change.
    if (!connect_requested && wanted_prog_id(connection) != prog_id) {
        DisconnectBackEnd();
        connect_requested = true;
    }
    if (!connect_requested)
        return true;
    core_document->read_client_configuration();
    // A configuration file that is gone would start the server on nothing: the connection fails
    // here, and says which file it missed.
    const std::string configuration = text_of(connection, keys::twc_filename);
    if (!configuration.empty() && !Folders::exists(configuration)) {
        LogError(34, 1, configuration);
        return connection_failed(log_text(34) + "\n" + configuration);
    }
    SetStatusPaneTextId(status_pane::message, string_ids::ConnectingToServer);
    if (core_document->is_release4())
        link = std::make_unique<Tevo4Link>();
    else
        link = std::make_unique<Tevo5Link>();
    core_document->set_tevo_link(link.get());
    prog_id = wanted_prog_id(connection);
    const int result = connect_link();
    if (result != 0) {
        TevoLink::report_error(result);
        // The log's text of the fault, with the server's class that the connection asked for.
        return connection_failed(log_text(TevoLink::log_entry_of(result)) + "\n" + prog_id);
    }
    connection_state = online;
    connect_requested = false;
    SetStatusPaneTextId(status_pane::message, string_ids::Ready);
    AfterConnect();
    return true;
}

int CLindralDoc::connect_link()
{
    return link->connect(prog_id);
}

bool CLindralDoc::connection_failed(const std::string& reason)
{
    if (auto* filter = dynamic_cast<TevoMessageFilter*>(COleMessageFilter::Registered()))
        filter->busy = 0;
    DisconnectBackEnd();
    OnlineDialog dialog(CSplashWnd::GetSplashWindow(), reason);
    if (dialog.DoModal() == IDRETRY) {
        connection_state = retry_requested;
        return ConnectBackEnd();
    }
    connection_state = offline;
    connect_requested = false;
    SetStatusPaneTextId(status_pane::message, string_ids::Ready);
    return false;
}

void CLindralDoc::AfterConnect()
{
    OC_Document* record = core_document;
    const std::string options = record->get_erp_link().get_startup_options();
    sElement* user_node = record->get_settings(types::gct, {types::work_tree, types::user_node});
    std::string user;
    if (options.find("PB") != std::string::npos) {
        lxLink_PMX& pmx = record->get_pmx_link();
        user = pmx.get_user();
        if (!user.empty()) {
            set_attribute(record->get_settings(types::sct, {types::pmx, types::dataset}),
                          keys::user, user);
            set_attribute(record->get_settings(types::sct, {types::erp, types::TevoConnection}),
                          keys::tevo_user_name, user);
            pmx.refresh_dataset();
            set_attribute(user_node, keys::description, record->get_erp_link().get_user_name(user));
        }
    }
    if (user.empty())
        set_attribute(user_node, keys::description, record->get_erp_link().get_user_name(""));
}

void CLindralDoc::DisconnectBackEnd()
{
    if (link) {
        static_cast<void>(link->disconnect());
        if (core_document)
            core_document->set_tevo_link(nullptr);
        link.reset();
    }
    if (core_document)
        core_document->reset_release();
}

void CLindralDoc::ShowSearchDialog(cTreeNode* node)
{
    if (!search_dialog)
        search_dialog = std::make_unique<SearchDialog>(main_window());
    if (!node && core_document && core_document->get_tree())
        node = core_document->get_tree()->get_selected_node();
    search_dialog->reset_search();
    search_dialog->set_look_in(node);
    search_dialog->show();
    search_dialog->raise();
}

void CLindralDoc::HideSearchDialog()
{
    if (search_dialog)
        search_dialog->hide();
}

void CLindralDoc::process(sEvent& event)
{
    if (!event.is_of_type(types::dropped))
        return;
    const sValue& dropped = event.get_value(keys::dropped_lindraldoc);
    if (dropped.is_nill())
        return;
    // Every document hears the drop: the one it was dropped on (its stamp; without one, the
    // active document) opens the file, once.
    ObjectCore& core = ObjectCore::instance();
    OC_Document* target = core.find_document_by_stamp(&event);
    if (!target) {
        // Stamped now, so that a document the open makes active meanwhile does not take it too.
        target = core.get_active_document();
        core.stamp_for(target, &event);
    }
    if (target != core_document)
        return;
    if (CLindralApp* app = CLindralApp::instance())
        static_cast<void>(app->OpenDocumentFile(dropped.get_string()));
}
