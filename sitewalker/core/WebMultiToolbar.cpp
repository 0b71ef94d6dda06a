/*
 * Keeps the list of toolbars with the windows they show themselves in, and turns downloaded
 * definitions into their contents. Each download has its own parser state, found by its stream
 * pointer: OnDefinitionData feeds it chunk by chunk, starting at offset 0, and OnDefinitionEnd
 * finishes and drops it. One definition text can describe several toolbars, so parsed records go
 * to the toolbar currently receiving, and each end line moves on to the next. Between chunks that
 * toolbar is remembered by number, not by pointer. Reloads, redirects and data requests start
 * their downloads through the host.
 */
#include "WebMultiToolbar.h"

#include "AtomTreeView.h"
#include "ComHelpers.h"
#include "ConnectingNotice.h"
#include "PluginCore.h"
#include "ToolbarListHost.h"
#include "WebAction.h"
#include "WebToolBar.h"
#include "XParamParser.h"

#include <platform/AsciiText.h>
#include <com/IDispatch.h>


#include <algorithm>
#include <cstdio>
#include <optional>

WebMultiToolbar::WebMultiToolbar() = default;

WebMultiToolbar::~WebMultiToolbar()
{
    // The toolbars' atoms may still look at the list's toolbars while they die, and the toolbars
    // point to the views, which therefore go after them.
    streams.clear();
    toolbars.clear();
    made.clear();
    tree_views.clear();
    notices.clear();
}

// The mode is kept as well as passed on, because CreateToolbar gives it to toolbars made later.
void WebMultiToolbar::SetActiveMode(std::int16_t mode)
{
    active_mode = mode;
    for (WebToolBar* toolbar : toolbars)
        toolbar->SetActiveMode(mode);
}

// Look 10 gives each toolbar a tree view and notice of its own; looks 15 and 20 let all toolbars
// share the first pair. Without a host, or when it makes no window, the toolbar is still made and
// gets null for what is missing.
WebToolBar* WebMultiToolbar::CreateToolbar(const ToolbarCreationRecord& record, bool activate)
{
    // A look the list does not know gives a toolbar no window to show it in: none is made.
    if (look_type != 10 && look_type != 15 && look_type != 20)
        return nullptr;
    auto toolbar = std::make_unique<WebToolBar>();
    toolbar->InitFromCreationRecord(record);
    WebToolBar* made_one = toolbar.get();
    // The made list owns the toolbar, while the toolbars list holds plain pointers in search
    // order. Moving the unique_ptr does not move the toolbar, so made_one stays valid.
    made.push_back(std::move(toolbar));
    toolbars.push_back(made_one);
    made_one->SetInstance(instance);
    AtomTreeView* tree = nullptr;
    ConnectingNotice* notice = nullptr;
    if (look_type == 10) {
        if (auto view = host ? host->CreateAtomTree() : nullptr) {
            tree = view.get();
            tree_views.push_back(std::move(view));
        }
        if (auto dialog = host ? host->CreateConnectingDialog() : nullptr) {
            notice = dialog.get();
            notices.push_back(std::move(dialog));
        }
    } else if (look_type == 15 || look_type == 20) {
        if (tree_views.empty() && host)
            if (auto view = host->CreateAtomTree())
                tree_views.push_back(std::move(view));
        if (notices.empty() && host)
            if (auto dialog = host->CreateConnectingDialog())
                notices.push_back(std::move(dialog));
        tree = tree_views.empty() ? nullptr : tree_views.front().get();
        notice = notices.empty() ? nullptr : notices.front().get();
    }
    made_one->SetWindows(tree, notice);
    // The first toolbar becomes active even when the caller did not ask for activation, so that a
    // list with one toolbar has an active one.
    if (toolbars.size() == 1)
        made_one->SetActive(true);
    made_one->SetActiveMode(active_mode);
    if (activate)
        ActivateToolbar(made_one);
    return made_one;
}

WebToolBar* WebMultiToolbar::CreateComponentToolbar(const std::string& class_id,
                                                    const std::string& parameters,
                                                    IDispatch* container)
{
    if (look_type != 10)
        return nullptr;
    // The class id is checked before anything is made, so a malformed one leaves the lists as they
    // were.
    CLSID clsid;
    if (FAILED(CLSIDFromString(class_id, clsid)))
        return nullptr;
    auto toolbar = std::make_unique<WebToolBar>();
    WebToolBar* made_one = toolbar.get();
    made.push_back(std::move(toolbar));
    toolbars.push_back(made_one);
    if (toolbars.size() == 1)
        made_one->SetActive(true);
    made_one->SetInstance(instance);
    IUnknown* component = nullptr;
    if (!host || FAILED(host->CreateComponentWindow(clsid, class_id, &component)) || !component)
        return nullptr;
    made_one->SetComponent(component);
    component->Release();
    return ConnectComponent(*component, parameters, container) ? made_one : nullptr;
}

// Each parameter is a call: its name is the method and its value the one string argument.
// ActivateMethod is held back until the others have been passed, wherever it stands. Given
// ActivateMethod with Go and then Color with red, the component gets SetContainer, Color("red")
// and Go(), in that order. Results of these calls are ignored; only a component without IDispatch
// makes the method return false.
bool WebMultiToolbar::ConnectComponent(IUnknown& component, const std::string& parameters,
                                       IDispatch* container)
{
    IDispatch* dispatch = nullptr;
    if (FAILED(component.QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) ||
        !dispatch)
        return false;
    (void)InvokeByName(dispatch, "SetContainer", VT_EMPTY, nullptr, {VARIANT::Dispatch(container)});
    std::optional<std::string> activate;
    const char* text = parameters.c_str();
    for (;;) {
        std::optional<std::string> name, value;
        const std::int32_t used = XParamParser::Parse(text, name, value);
        if (used < 0)
            break;
        text += used;
        if (!name)
            continue;
        if (ascii_equal_ignoring_case(*name, "ActivateMethod"))
            activate = value.value_or("");
        else
            (void)InvokeByName(dispatch, *name, VT_EMPTY, nullptr,
                               {VARIANT::Bstr(value.value_or(""))});
        // The name just read has been handled, but with nothing consumed the next round would read
        // the same item again.
        if (used == 0)
            break;
    }
    if (activate)
        (void)InvokeByName(dispatch, *activate, VT_EMPTY, nullptr);
    // Gives back the reference that QueryInterface added.
    dispatch->Release();
    return true;
}

// A pointer that is not in the list is ignored; the check compares addresses and does not look
// into the object.
void WebMultiToolbar::ActivateToolbar(WebToolBar* toolbar)
{
    if (!toolbar || std::find(toolbars.begin(), toolbars.end(), toolbar) == toolbars.end())
        return;
    if (host)
        host->LayoutWindows();
    // Hidden first: toolbars that share windows must not hide the new one's.
    for (WebToolBar* other : toolbars)
        if (other != toolbar)
            other->SetActive(false);
    toolbar->SetActive(true);
}

WebToolBar* WebMultiToolbar::GetActiveToolbar() const
{
    for (WebToolBar* toolbar : toolbars)
        if (toolbar->IsActive())
            return toolbar;
    return nullptr;
}

long WebMultiToolbar::HandleOf(const WebToolBar& toolbar)
{
    return toolbar.GetNumber();
}

// The number may belong to an atom that is no toolbar, or to a toolbar of another list, so the
// atom found counts only if it is in this list. Zero and negative handles mean no toolbar.
WebToolBar* WebMultiToolbar::FromHandle(long handle) const
{
    if (handle <= 0)
        return nullptr;
    WebAtom* atom = WebAtom::FromNumber(handle);
    for (WebToolBar* toolbar : toolbars)
        if (toolbar == atom)
            return toolbar;
    return nullptr;
}

// An argument without a slash is compared with what follows the first slash of the server URL:
// "srv" matches "host/srv". An argument with a slash must equal the whole URL. Letter case counts
// in both.
bool WebMultiToolbar::ServerMatches(std::string_view server_url, std::string_view argument)
{
    if (argument.find('/') == std::string_view::npos) {
        const std::size_t slash = server_url.find('/');
        if (slash != std::string_view::npos)
            server_url.remove_prefix(slash + 1);
    }
    return server_url == argument;
}

WebToolBar* WebMultiToolbar::FindToolbarByServer(std::string_view server) const
{
    for (WebToolBar* toolbar : toolbars)
        if (ServerMatches(toolbar->GetServerUrl(), server))
            return toolbar;
    return nullptr;
}

// The login is dropped here: only the URL and the notification go on to StartDownload.
HRESULT ToolbarListHost::StartToolbarDownload(std::string& url,
                                              std::unique_ptr<UrlNotification> notification,
                                              const RequestLogin&)
{
    return StartDownload(url, std::move(notification));
}

// Returns 1 only when the host was asked and answered something other than S_OK. Having nothing to
// send, no toolbar, no kind or no host counts as 0, like success.
int WebMultiToolbar::RequestRedirect(const std::string& url, const char* kind)
{
    if (url.empty() || toolbars.empty())
        return 0;
    std::string request = url;
    // Sent as the first toolbar's request: with its user name and its login.
    WebToolBar& sender = *toolbars.front();
    sender.AppendUserName(request);
    if (!kind || !host)
        return 0;
    // The kind travels with the download as the notification's text.
    auto notification = std::make_unique<UrlNotification>();
    notification->text = kind;
    return host->StartToolbarDownload(request, std::move(notification),
                                      sender.GetRequestLogin()) == S_OK
               ? 0
               : 1;
}

// Only the first toolbar that has an atom matching the key sends a request; the others are not
// asked.
void WebMultiToolbar::RequestExternalData(const std::string& parameters, const std::string* key)
{
    if (!key || !host)
        return;
    for (WebToolBar* toolbar : toolbars) {
        WebAtom* atom = toolbar->Find(key->c_str(), WebAtom::MatchTypePath);
        if (!atom)
            continue;
        const std::string& path = atom->GetTypePath();
        const std::string server = path.substr(0, path.find('/'));
        char version[16];
        std::snprintf(version, sizeof version, "%lx",
                      static_cast<unsigned long>(toolbar->GetDefinitionVersion()));
        std::string url =
            toolbar->GetProtocolName() + "://" + server + "/kvnp$" + version + "/" + path;
        if (!parameters.empty())
            url += "?" + parameters;
        toolbar->AppendUserName(url);
        auto notification = std::make_unique<UrlNotification>();
        notification->text = "ExternalAction";
        (void)host->StartToolbarDownload(url, std::move(notification),
                                         toolbar->GetRequestLogin());
        return;
    }
}

// False means that the reply is no action and the caller may treat it otherwise. A recognised
// action that cannot be parsed still returns true, after the error box, and the result of Execute
// is not passed on.
bool WebMultiToolbar::HandleServerReply(std::string_view reply, const std::string&)
{
    const std::unique_ptr<WebAction> action = WebActionFactory().CreateFromReply(reply);
    if (!action)
        return false;
    if (!action->Parse(reply)) {
        if (host)
            host->ShowErrorBox(-1050, error_box_stop, {}, 0);
        return true;
    }
    (void)action->Execute(this, nullptr);
    return true;
}

// The URL is compared without regard to letter case, the name exactly. Toolbars without a
// definition URL are skipped, so an empty url finds nothing.
WebToolBar* WebMultiToolbar::FindToolbar(std::string_view url, const std::string* name) const
{
    const std::string key(url);
    for (WebToolBar* toolbar : toolbars)
        if (!toolbar->GetDefinitionUrl().empty() &&
            ascii_equal_ignoring_case(toolbar->GetDefinitionUrl(), key) &&
            (!name || toolbar->GetName() == *name))
            return toolbar;
    return nullptr;
}

// Unlike FindToolbar, letter case counts here, and an empty url finds the first toolbar that has
// no definition URL.
WebToolBar* WebMultiToolbar::FindToolbarExact(std::string_view url) const
{
    for (WebToolBar* toolbar : toolbars)
        if (toolbar->GetDefinitionUrl() == url)
            return toolbar;
    return nullptr;
}

// Appends to the list without clearing it; the result counts only the toolbars added by this call.
std::size_t WebMultiToolbar::CollectToolbars(std::string_view url,
                                             std::vector<WebToolBar*>& list) const
{
    const std::string key(url);
    std::size_t count = 0;
    for (WebToolBar* toolbar : toolbars)
        if (ascii_equal_ignoring_case(toolbar->GetDefinitionUrl(), key)) {
            list.push_back(toolbar);
            ++count;
        }
    return count;
}

// A toolbar that answers 2 ends the round, and those after it are not told.
void WebMultiToolbar::NotifyToolbars(int kind, const void* data)
{
    for (WebToolBar* toolbar : toolbars)
        if (toolbar->Notify(kind, data) == 2)
            return;
}

// --- definitions ----------------------------------------------------------------------------

WebMultiToolbar::DefinitionStream& WebMultiToolbar::stream_state(const void* stream,
                                                                 const std::string& url)
{
    // The first chunk of an unknown stream creates its state. The map holds it by pointer, so
    // references to it survive when other streams are added.
    auto& state = streams[stream];
    if (!state)
        state = std::make_unique<DefinitionStream>();
    state->url = url;
    return *state;
}

// Looked up afresh at each use, so a toolbar that has left the list gives null instead of a stale
// pointer.
WebToolBar* WebMultiToolbar::receiving_toolbar(const DefinitionStream& state) const
{
    return state.receiving ? FromHandle(state.receiving) : nullptr;
}

WebToolBar* WebMultiToolbar::waiting_toolbar(const std::string& url) const
{
    // Two toolbars of one definition URL each wait for a download of their own.
    for (WebToolBar* toolbar : toolbars) {
        if (!toolbar->IsLoading() ||
            !ascii_equal_ignoring_case(toolbar->GetDefinitionUrl(), url))
            continue;
        bool taken = false;
        // With toolbars 5 and 9 loading the same URL, a stream already feeding 5 leaves 9 for the
        // next one. The asking stream does not block itself, since its receiving number is still
        // 0.
        for (const auto& [key, other] : streams)
            taken = taken || other->receiving == HandleOf(*toolbar);
        if (!taken)
            return toolbar;
    }
    // When no loading toolbar is free, the first toolbar of the URL takes the definition, as when
    // one that is already filled is loaded again.
    return FindToolbar(url, nullptr);
}

void WebMultiToolbar::FlushRecords(DefinitionStream& state)
{
    if (WebToolBar* toolbar = receiving_toolbar(state))
        toolbar->BuildAtoms(state.records);
    // Cleared even when no toolbar received them, so that records of one toolbar never run into
    // those of the next.
    state.records.clear();
}

// The toolbar takes the header in either case. When announcing, a supported version is reported to
// the host, while for an unsupported one the definition's location is opened instead.
void WebMultiToolbar::take_header(DefinitionStream& state, WebToolBar& toolbar, bool announce)
{
    toolbar.TakeHeader(state.parser);
    if (!announce)
        return;
    if (toolbar.IsSupportedVersion()) {
        if (host)
            host->AnnounceToolbar(toolbar.GetName(), state.url, HandleOf(toolbar));
    } else if (host) {
        // The location comes from the definition's text: only a web page is opened for it.
        const std::string& location = toolbar.GetLocation();
        if (ascii_starts_with_ignoring_case(location, "http://") ||
            ascii_starts_with_ignoring_case(location, "https://"))
            host->OpenInFrame(location, toolbar.GetTarget());
    }
}

// Each end line closes one toolbar's part of the text. The loop builds that toolbar, finds or
// makes the one named next, and lets the parser continue until it stops for another reason. The
// flush has to come before ContinueParse, which fills the same record list.
std::uint16_t WebMultiToolbar::follow_end_lines(DefinitionStream& state, std::uint16_t flags)
{
    while (flags & KVDCParser::EndLineMet) {
        WebToolBar* built = receiving_toolbar(state);
        FlushRecords(state);
        const std::string name = state.creation.name;
        WebToolBar* next = nullptr;
        // Without the toolbar that asked for the definition the rest belongs to nobody either.
        if (built) {
            next = FindToolbar(state.url, &name);
            if (!next) {
                // The new toolbar comes from the same definition, so it inherits the address, user
                // and login of the one before it; the name is its own and the colour set is the
                // list's. It is made without being activated.
                ToolbarCreationRecord record;
                record.definition_url = built->GetDefinitionUrl();
                record.target = built->GetTarget();
                record.user_name = built->GetUserName();
                record.protocol = built->GetProtocolName();
                record.isapi_path = built->GetIsapiPath();
                record.version_argument = built->GetVersionArgument();
                record.login_name = built->GetLoginName();
                record.login_password = built->GetLoginPassword();
                record.colour_set = colour_set;
                record.name = name;
                next = CreateToolbar(record, false);
                if (next && host)
                    host->AnnounceToolbar(name, state.url, HandleOf(*next));
            }
        }
        // Zero when no toolbar could be found or made: the parser still reads on, and the next
        // flush throws the records away.
        state.receiving = next ? HandleOf(*next) : 0;
        flags = state.parser.ContinueParse(state.records, state.creation);
        // The header is taken directly, without take_header, because a new toolbar was announced
        // just above and one already in the list needs no second announcement.
        if (next && state.parser.HeaderComplete())
            next->TakeHeader(state.parser);
    }
    return flags;
}

void WebMultiToolbar::OnDefinitionData(const void* stream, std::string_view chunk, long offset,
                                       const std::string& url)
{
    DefinitionStream& state = stream_state(stream, url);
    // Offset 0 begins a definition anew, so whatever an earlier download left under the same
    // stream pointer is dropped.
    if (offset == 0) {
        state.parser.Reset();
        state.receiving = 0;
        state.records.clear();
        state.creation = ToolbarCreationRecord{};
        state.header_seen = false;
    }
    const std::uint16_t flags =
        state.parser.Parse(chunk, offset, state.records, state.creation, true);
    // Done once per definition, and before the end lines are followed: a single chunk may hold the
    // whole text of two toolbars, and the first must be receiving before its records are flushed.
    if (!state.header_seen && state.parser.HeaderComplete()) {
        state.header_seen = true;
        if (WebToolBar* toolbar = waiting_toolbar(url)) {
            state.receiving = HandleOf(*toolbar);
            take_header(state, *toolbar, true);
        }
    }
    (void)follow_end_lines(state, flags);
}

void WebMultiToolbar::OnDefinitionEnd(const void* stream, const std::string& url, bool complete)
{
    const auto found = streams.find(stream);
    if (found == streams.end()) {
        // Not a byte arrived: no definition either way.
        DefinitionFailed(url);
        return;
    }
    // Taken out of the map first, so a new download under the same stream pointer starts with
    // fresh state, while this one lives until the method returns.
    std::unique_ptr<DefinitionStream> state = std::move(found->second);
    streams.erase(found);
    // A broken download marks only the toolbar that was receiving; before any was chosen, it marks
    // those still loading this URL. Records not yet built are lost with the state.
    if (!complete) {
        if (WebToolBar* toolbar = receiving_toolbar(*state))
            toolbar->SetLoadFailed();
        else
            DefinitionFailed(url);
        return;
    }
    if (!state->header_seen) {
        // A page in place of the definition (an error page of the server, an empty reply).
        DefinitionFailed(url);
        return;
    }
    // Finishing can itself meet an end line, so the end lines are followed once more. The records
    // after the last one have no end line to flush them and are built below.
    const std::uint16_t flags = state->parser.FinishParse(state->records, state->creation);
    (void)follow_end_lines(*state, flags);
    if (WebToolBar* toolbar = receiving_toolbar(*state))
        toolbar->BuildAtoms(state->records);
}

// Toolbars of this URL that are not loading keep what they show.
void WebMultiToolbar::DefinitionFailed(const std::string& url)
{
    for (WebToolBar* toolbar : toolbars)
        if (toolbar->IsLoading() &&
            ascii_equal_ignoring_case(toolbar->GetDefinitionUrl(), url))
            toolbar->SetLoadFailed();
}

void WebMultiToolbar::ReloadToolbar(const std::string& url)
{
    WebToolBar* toolbar = FindToolbar(url, nullptr);
    std::string request = url;
    static constexpr std::string_view no_desktop = "NEW_DESKTOP=NO";
    if (request.find(no_desktop) == std::string::npos) {
        const std::size_t last_slash = request.rfind('/');
        const std::size_t query =
            request.find('?', last_slash == std::string::npos ? 0 : last_slash);
        // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
        // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
        if (query == std::string::npos)
            request += "?" + std::string(no_desktop);
        else
            request.insert(query + 1, std::string(no_desktop) + "&");
#pragma GCC diagnostic pop
        // Sent before the download starts, because arriving data is matched to toolbars by their
        // definition URL.
        const WebToolBar::UrlChange change{url, request};
        NotifyToolbars(WebToolBar::DefinitionUrlChanged, &change);
    }
    // Kept without the user name, which is added to the request alone; the comparison with the
    // toolbars' definition URLs below needs the plain form.
    const std::string definition = request;
    if (toolbar && request.find("USERNAME") == std::string::npos)
        toolbar->AppendUserName(request);
    // A toolbar whose definition failed shows that it tries again.
    for (WebToolBar* each : toolbars)
        if (each->LoadFailed() &&
            ascii_equal_ignoring_case(each->GetDefinitionUrl(), definition)) {
            each->ClearLoadFailed();
            each->SetLoading(true);
        }
    // The toolbar's own request carries its login; a URL that no toolbar has carries none.
    if (host)
        (void)host->StartToolbarDownload(request, nullptr,
                                         toolbar ? toolbar->GetRequestLogin() : RequestLogin{});
}

// Without an active toolbar nothing is opened and the result is false.
bool WebMultiToolbar::OpenUrl(const std::string& url, WebAtom* atom, IDispatch* manager)
{
    WebToolBar* toolbar = GetActiveToolbar();
    return toolbar && toolbar->HandleUrl(url.c_str(), atom, manager);
}

void WebMultiToolbar::DragEnter(const char* text)
{
    if (WebToolBar* toolbar = GetActiveToolbar())
        toolbar->DragEnter(text);
}

// Without an active toolbar the effect stays as the caller set it.
void WebMultiToolbar::DragOver(int x, int y, std::uint32_t& effect)
{
    if (WebToolBar* toolbar = GetActiveToolbar())
        toolbar->DragOver(x, y, effect);
}

void WebMultiToolbar::DragLeave()
{
    if (WebToolBar* toolbar = GetActiveToolbar())
        toolbar->DragLeave();
}

// The parser belongs to the stream's state, so the pointer must not be used after OnDefinitionEnd
// has dropped that stream. An unknown stream gives null.
const KVDCParser* WebMultiToolbar::ParserOf(const void* stream) const
{
    const auto found = streams.find(stream);
    return found == streams.end() ? nullptr : &found->second->parser;
}

// These are the records gathered since the last flush; the list is emptied at each end line and
// goes away with the stream.
const KVDCParser::RecordList* WebMultiToolbar::PendingRecordsOf(const void* stream) const
{
    const auto found = streams.find(stream);
    return found == streams.end() ? nullptr : &found->second->records;
}
