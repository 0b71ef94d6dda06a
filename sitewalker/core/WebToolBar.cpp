/*
 * Runs one toolbar from its definition to its requests. Header values and records from the parser
 * come in first; BuildAtoms turns the records into a tree, carries state over from the previous
 * tree and fills the view. The flags `active` and `loading` together decide whether the connecting
 * notice or the tree view is visible, and methods that change either flag bring the windows in
 * line. Links, button requests and drags become URLs built from protocol, server and definition
 * version, and leave through the host found by way of the plug-in record and its toolbar list.
 * TakeHeader has to run before BuildAtoms, which uses the server URL.
 */
#include "WebToolBar.h"

#include "AtomTreeView.h"
#include "ColourSet.h"
#include "ConnectingNotice.h"
#include "KVDCParser.h"
#include "PluginCore.h"
#include "ToolbarCreationRecord.h"
#include "ToolbarListHost.h"
#include "UrlHelpers.h"
#include "WebAtomFactory.h"
#include "WebMultiToolbar.h"

#include <platform/AsciiText.h>
#include <com/IUnknown.h>


#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

// The setters cut longer texts to these widths without a word: a user name of 40 characters keeps
// its first 35.
constexpr std::size_t user_name_width = 35;
constexpr std::size_t isapi_path_width = 255;
constexpr std::size_t protocol_width = 55;

// The text up to the next "/" (at most `width` characters of it) into `out`, and the text behind
// that "/" left; false when there is none.
bool take_segment(std::string_view& text, std::size_t width, std::string& out)
{
    const std::size_t end = std::min(text.find('/'), text.size());
    if (end == 0)
        return false;
    // The width limits what is copied, not what is skipped: the whole segment and its "/" are
    // taken off `text`. "srv/MPRF/x" gives "srv" and leaves "MPRF/x"; a last segment without "/"
    // leaves nothing.
    out = std::string(text.substr(0, std::min(end, width)));
    text.remove_prefix(std::min(end + 1, text.size()));
    return true;
}

// Host and application of a dragged portal URL, "scheme://host/application/...": both present,
// or false.
bool host_and_application(std::string_view text, std::string& host, std::string& application)
{
    const std::size_t colon = text.find(':');
    if (colon == 0 || colon == std::string_view::npos || text.size() < colon + 3)
        return false;
    text.remove_prefix(colon + 3);
    return take_segment(text, 255, host) && take_segment(text, 50, application);
}

} // namespace

WebToolBar::WebToolBar()
{
    RemoveFlags(OffersCreateFolder);
}

WebToolBar::~WebToolBar()
{
    // Gives back the reference that SetComponent took on the hosted component.
    SetComponent(nullptr);
    // The views outlive the toolbar only inside the list; they must not point to its atoms.
    tree_view = nullptr;
    notice = nullptr;
}

// Protocol, ISAPI path and user name pass through their setters and are cut to width there; login
// name and password are copied whole.
void WebToolBar::InitFromCreationRecord(const ToolbarCreationRecord& record)
{
    SetDefinitionUrl(record.definition_url);
    SetTarget(record.target);
    SetProtocol(record.protocol);
    SetIsapiPath(record.isapi_path);
    SetName(record.name.c_str());
    SetUserName(record.user_name);
    SetColourSet(record.colour_set);
    SetVersionArgument(record.version_argument);
    login_name = record.login_name;
    login_password = record.login_password;
}

void WebToolBar::SetUserName(std::string name)
{
    user_name = name.substr(0, user_name_width);
}

void WebToolBar::SetProtocol(const std::string& text)
{
    protocol = text.substr(0, protocol_width);
}

void WebToolBar::SetIsapiPath(const std::string& text)
{
    isapi_path = text.substr(0, isapi_path_width);
}

void WebToolBar::TakeHeader(const KVDCParser& parser)
{
    location = parser.location();
    definition_version = parser.version();
    view = parser.view();
    server_url = parser.url();
    full = parser.full();
}

bool WebToolBar::IsSupportedVersion() const
{
    // 0 stands for no header read yet and passes. Otherwise the upper 16 bits may be at most 3 and
    // bits 8 to 15 must be 0, while the lowest byte is free: 0x30005 passes, 0x30100 and 0x40000
    // do not.
    return definition_version == 0 ||
           ((definition_version >> 16) <= 3 && (definition_version & 0xFF00) == 0);
}

void WebToolBar::AttachAtoms(const std::vector<WebAtom*>& atoms)
{
    // The list is flat, and its order makes the tree: a top folder goes under the toolbar and
    // becomes the parent for what follows, up to the next top folder. Atoms ahead of the first one
    // hang on the toolbar itself.
    WebFolder* current = this;
    for (std::size_t position = 0; position < atoms.size();) {
        WebAtom* atom = atoms[position];
        if (auto* top = dynamic_cast<WebTopFolder*>(atom)) {
            AddChild(top);
            current = top;
            ++position;
        } else {
            // AttachToTree takes `position` by reference and must move it past what it consumed;
            // the loop does not advance it here and would not end otherwise.
            atom->AttachToTree(*current, atoms, position);
        }
    }
}

WebAtom* WebToolBar::CreateAtom(AtomRecord& record)
{
    // Mode and colours have to be in the record before the factory reads it.
    record.active_mode = active_mode;
    record.colour_set = GetColourSet();
    WebAtom* atom = WebAtomFactory().CreateFromRecord(record);
    if (!atom)
        return nullptr;
    atom->SetInstance(GetInstance());
    atom->SetToolbar(this);
    // Type 16 gets no image URL of its own; BuildAtoms gives it the shared top folder image.
    if (atom->GetType() == 16) {
        atom->SetParent(this);
        return atom;
    }
    std::string url;
    if (!ascii_equal_ignoring_case(protocol, "https")) {
        url = protocol + "://" + atom->GetServer() + "/" + atom->GetImageUrl();
    } else {
        const std::string& server = atom->GetServer();
        const std::size_t slash = server.find('/');
        const std::string host = server.substr(0, std::min<std::size_t>(slash, 255));
        std::string rest = slash == std::string::npos ? std::string() : server.substr(slash + 1);
        rest = rest.substr(0, rest.find_first_of(" \t\r\n\v\f"));
        const std::string isapi = isapi_path.empty() ? "/scripts/forward.dll" : isapi_path;
        url = protocol + "://" + host + isapi + "/" + rest + "/" + atom->GetImageUrl();
    }
    atom->SetImageUrl(url.c_str());
    return atom;
}

void WebToolBar::BuildAtoms(const std::vector<std::unique_ptr<AtomRecord>>& records)
{
    // -1 means not loaded yet. The index is kept, so refilling the toolbar does not add the bitmap
    // to the view again.
    if (top_folder_image == -1 && tree_view)
        top_folder_image = tree_view->AddResourceImage(TopFolderBitmap);
    if (GetImageIndex() == -1 && tree_view)
        SetImageIndex(tree_view->AddResourceImage(ToolbarBitmap));
    current_atom = 0;

    // The preferences atom is made from a record written here, not from the definition. It stays
    // outside the tree, owned by `preferences`, and OpenPreferences runs it.
    AtomRecord preferences_record;
    preferences_record.id = 203;
    preferences_record.name = "User Preferences";
    preferences_record.server = server_url;
    const std::size_t last_slash = server_url.rfind('/');
    // The part behind the last "/" leads the path: "srv/KV" gives "KV/Action/203". A server URL
    // without "/" is used whole.
    preferences_record.type_path =
        (last_slash == std::string::npos ? server_url : server_url.substr(last_slash + 1)) +
        "/Action/203";
    preferences_record.application = "MPRF";
    preferences_record.toolbar = this;
    preferences_record.active_mode = active_mode;
    preferences_record.colour_set = GetColourSet();
    preferences.reset(WebAtomFactory().CreateFromRecord(preferences_record));
    if (preferences) {
        preferences->SetInstance(GetInstance());
        preferences->SetToolbar(this);
    }

    std::vector<WebAtom*> atoms;
    atoms.reserve(records.size());
    for (const auto& record : records) {
        if (!record)
            continue;
        record->toolbar = this;
        if (WebAtom* atom = CreateAtom(*record)) {
            if (atom->GetType() == 16)
                atom->SetImageIndex(top_folder_image);
            atoms.push_back(atom);
        }
    }
    // Must be read before the children are moved out below, since the count is 0 after that. Fill
    // is told whether this is a first filling or a refill.
    const bool was_empty = GetChildCount() == 0;

    // The old tree waits in a folder of its own, so that its atoms can hand their state to the
    // same atoms of the new tree before they go.
    WebFolder parked;
    for (std::size_t i = 0; i < GetChildCount(); ++i)
        if (WebAtom* child = GetChild(i))
            parked.AddChild(child);
    // Ancestor paths are part of the sameness key, so the parking folder takes the toolbar's name
    // to let old and new atoms have equal paths.
    parked.SetName(GetName().c_str());
    SetChildCount(0);
    AttachAtoms(atoms);
    // Every old atom looks for its counterpart: found through an index, not a walk per atom.
    same_atoms.clear();
    index_tree(*this);
    // While this is set FindSameAtom answers from the index. The flag and the index are dropped
    // right after the notification, because the index holds plain pointers that the next rebuild
    // would leave dangling.
    same_atoms_ready = true;
    parked.Notify(CarryStateOver, nullptr);
    same_atoms_ready = false;
    same_atoms.clear();
    parked.DeleteChildren();

    AddFlags(NoOwnItem);
    if (tree_view)
        tree_view->Fill(*this, was_empty);
    load_failed = false;
    SetLoading(false);
    // The records already carried the mode into each atom; it is applied once more now that the
    // atoms hang in the tree. This also resets the current atom.
    if (active_mode != 0)
        SetActiveMode(active_mode);
}

std::string WebToolBar::sameness_key(const WebAtom& atom)
{
    std::string path;
    atom.GetAncestorPath(path);
    // The zero character keeps type path and position apart, so "ab" with path "c" cannot give the
    // same key as "a" with path "bc".
    return atom.GetTypePath() + '\0' + path + atom.GetName();
}

void WebToolBar::index_tree(const WebAtom& folder)
{
    // emplace keeps the first entry of a key, so among duplicates the atom met first, parents
    // before children, is the one found. Atoms without a name or type path are left out, and
    // FindSameAtom refuses them in the same way.
    if (!folder.GetName().empty() && !folder.GetTypePath().empty())
        same_atoms.emplace(sameness_key(folder), const_cast<WebAtom*>(&folder));
    for (std::size_t i = 0; i < folder.GetChildCount(); ++i)
        if (const WebAtom* child = folder.GetChild(i))
            index_tree(*child);
}

WebAtom* WebToolBar::FindSameAtom(const WebAtom& other)
{
    // Outside a rebuild there is no index, and the tree is walked instead.
    if (!same_atoms_ready)
        return Find(&other, MatchSameAtom);
    if (other.GetName().empty() || other.GetTypePath().empty())
        return nullptr;
    const auto found = same_atoms.find(sameness_key(other));
    return found == same_atoms.end() ? nullptr : found->second;
}

void WebToolBar::OpenPreferences()
{
    if (preferences)
        preferences->Execute(nullptr, nullptr, 0, nullptr);
}

void WebToolBar::SetActiveMode(std::int16_t mode)
{
    active_mode = mode;
    current_atom = 0;
    ApplyActiveMode(mode);
}

std::int16_t WebToolBar::Notify(int kind, const void* data)
{
    // The change is taken only by a toolbar whose URL equals the old one exactly. The answer is 1
    // in either case, since NotifyToolbars stops at a 2 and the toolbars behind this one must hear
    // of it too.
    if (kind == DefinitionUrlChanged) {
        if (data) {
            const auto& change = *static_cast<const UrlChange*>(data);
            if (!definition_url.empty() && definition_url == change.old_url)
                SetDefinitionUrl(change.new_url);
        }
        return 1;
    }
    return WebTopFolder::Notify(kind, data);
}

void WebToolBar::AppendUserName(std::string& url) const
{
    if (user_name.empty())
        return;
    // With a current atom, the name is added only if the atom's type path begins with its server:
    // server "srv" and type path "srv/App/1" get it, type path "App/1" leaves the URL as it was.
    // Without a current atom it is added.
    if (const WebAtom* atom = GetCurrentAtom())
        if (atom->GetTypePath().compare(0, atom->GetServer().size(), atom->GetServer()) != 0)
            return;
    AppendQueryValue(url, "USERNAME", user_name);
}

// --- requests -------------------------------------------------------------------------------

namespace {

// Null when a link of the chain is missing: no plug-in record, no list in it, or no host set on
// the list. Callers then send nothing.
ToolbarListHost* host_of(const WebToolBar& toolbar)
{
    PluginInstance* instance = toolbar.GetInstance();
    return instance && instance->toolbars ? instance->toolbars->GetHost() : nullptr;
}

std::string version_text(std::uint32_t version)
{
    char text[16];
    // Hexadecimal without a prefix, so 0x30000 becomes "30000" as in "/kvnp$30000/". A 32-bit
    // value takes 8 digits at most, well within the buffer.
    std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(version));
    return text;
}

} // namespace

void WebToolBar::CreateFolder(WebAtom& folder, const std::string& name)
{
    if (folder.IsFolder())
        SendAtomButton(folder, "MAKE_FOLDER", name);
}

void WebToolBar::RenameAtom(WebAtom& atom, const std::string& name)
{
    SendAtomButton(atom, "RENAME_ATOM", name);
}

void WebToolBar::SendAtomButton(const WebAtom& atom, const char* button, const std::string& name)
{
    std::string url = protocol + "://" + atom.GetServer() + "/kvnp$" +
                      version_text(definition_version) + "/" + atom.GetTypePath() +
                      "?Button=" + button + "&Name=" + PercentEncode(name);
    AppendUserName(url);
    if (ToolbarListHost* host = host_of(*this)) {
        auto notification = std::make_unique<UrlNotification>();
        // The definition URL travels with the download to tell which definition the request
        // belongs to.
        notification->text = definition_url;
        (void)host->StartToolbarDownload(url, std::move(notification), GetRequestLogin());
    }
}

void WebToolBar::Drop(const std::string& text, WebAtom* atom, IDispatch* destination)
{
    (void)HandleUrl(text.c_str(), atom, destination);
}

bool WebToolBar::HandleUrl(const char* url, WebAtom* atom, IDispatch* manager)
{
    // Without a header there is no version to put into a portal URL, so links are refused until
    // the definition has come.
    if (definition_version == 0)
        return false;
    const char* rest = nullptr;
    if (url) {
        const char* link = std::strstr(url, "kvnp://");
        if (link) {
            rest = link + 7;
        } else if (ascii_equal_ignoring_case(protocol, "https") &&
                   std::strstr(url, (protocol + "://").c_str())) {
            const char* fixed = std::strstr(url, "/kvnp$30000/");
            if (!fixed)
                return false;
            rest = fixed + 12;
        } else {
            return false;
        }
    }
    // A drop without a target goes to the highlighted atom. It has to be fetched before the
    // highlight is cleared below. With neither, the path is opened in the frame instead.
    if (!atom)
        atom = GetDropHighlight();
    if (!atom)
        return OpenPortalPath(rest);
    SetDropHighlight(nullptr);
    SelectAtom(atom, 9);
    return manager ? atom->Execute(url, rest, 1, manager) : atom->Execute(url, rest, -1, nullptr);
}

bool WebToolBar::OpenPortalPath(const char* path_text)
{
    if (!path_text)
        return false;
    const std::string path = path_text;
    const std::size_t slash = path.find('/');
    std::string host = slash == std::string::npos ? std::string() : path.substr(0, slash);
    bool routed = false;
    // Looks at each piece between a "<" and the next "/". One that differs from the leading host,
    // case aside, means that the path leads through another server. In "srv/App<srv/x" the host
    // stays "srv"; "srv/App<other/x" counts as routed.
    if (slash != std::string::npos) {
        for (std::size_t at = path.find('<'); at != std::string::npos;
             at = path.find('<', at + 1)) {
            const std::size_t end = path.find('/', at + 1);
            if (end == std::string::npos)
                break;
            const std::string segment = path.substr(at + 1, end - at - 1);
            if (!ascii_equal_ignoring_case(segment, host)) {
                routed = true;
                break;
            }
        }
    }
    if (routed) {
        // The text ahead of the first "<" names the atom to ask, "srv/App" in the routed example,
        // and that atom's server becomes the host. The path itself goes into the URL unchanged.
        const std::string head = path.substr(0, std::min<std::size_t>(path.find('<'), 512));
        WebAtom* owner = Find(head.c_str(), MatchTypePath);
        if (!owner)
            return false;
        host = owner->GetServer();
    }
    std::string url =
        protocol + "://" + host + "/kvnp$" + version_text(definition_version) + "/" + path;
    AppendUserName(url);
    if (ToolbarListHost* listener = host_of(*this))
        listener->OpenInFrame(url, target);
    // True says that a URL was built; it does not depend on a host being there to open it.
    return true;
}

// --- windows --------------------------------------------------------------------------------

void WebToolBar::SetWindows(AtomTreeView* tree, ConnectingNotice* connecting)
{
    tree_view = tree;
    notice = connecting;
    // The text may have been set before there was a window, so a new notice catches up here.
    // Visibility is left to SetActive and SetLoading.
    if (notice)
        notice->SetText(notice_text);
}

void WebToolBar::show_windows()
{
    // An inactive toolbar must leave the windows alone, as the view may be showing another
    // toolbar's tree.
    if (!active)
        return;
    if (notice) {
        notice->SetText(notice_text);
        notice->SetVisible(loading);
    }
    if (tree_view) {
        // A view shared with other toolbars shows the active one's tree.
        const WebToolBar* shown = tree_view->ShownToolbar();
        if (!loading && shown && shown != this)
            tree_view->Fill(*this, true);
        tree_view->SetVisible(!loading);
    }
}

void WebToolBar::SetComponent(IUnknown* component)
{
    // The new object is referenced before the old one is released, so setting the same object
    // again cannot destroy it in between.
    if (component)
        component->AddRef();
    if (IUnknown* old = std::exchange(component_object, component))
        old->Release();
}

void WebToolBar::SetActive(bool on)
{
    active = on;
    if (component_object)
        if (ToolbarListHost* host = host_of(*this))
            host->ShowComponentWindow(component_object, on);
    // Both windows are hidden, whatever the loading state. Where toolbars share a view, the others
    // must be switched off before the new one is switched on, or they would hide it again.
    if (!on) {
        if (notice)
            notice->SetVisible(false);
        if (tree_view)
            tree_view->SetVisible(false);
        return;
    }
    show_windows();
}

void WebToolBar::SetLoading(bool on)
{
    loading = on;
    // After a failure the reason stays in the notice through further loading calls, until
    // BuildAtoms clears the flag.
    if (on && !load_failed)
        notice_text = ConnectingText;
    // An inactive toolbar just records the state; SetActive shows it later.
    if (!active)
        return;
    if (notice) {
        notice->SetText(notice_text);
        notice->SetVisible(loading);
    }
    if (tree_view)
        tree_view->SetVisible(!loading);
}

void WebToolBar::SetLoadFailed(const std::string& reason)
{
    load_failed = true;
    ShowNotice(reason.empty() ? std::string(LoadFailedText) : reason);
}

void WebToolBar::ShowNotice(const std::string& text)
{
    notice_text = text;
    // Counts as loading so that the notice, and not the tree, also appears when the toolbar is
    // activated later.
    loading = true;
    if (notice && active) {
        notice->SetText(notice_text);
        notice->SetVisible(true);
    }
    if (tree_view && active)
        tree_view->SetVisible(false);
}

void WebToolBar::RequestImageUrl(PluginInstance* plugin, const std::string& url)
{
    ToolbarListHost* host = plugin && plugin->toolbars ? plugin->toolbars->GetHost() : nullptr;
    if (!host || url.empty())
        return;
    std::string request = url;
    (void)host->StartToolbarDownload(request, nullptr, GetRequestLogin());
}

std::int32_t WebToolBar::AddAtomImage(const WebAtom&, const std::string& file_name)
{
    // Without a view there is no image list to add to, and -1 is the index for no image. Below, -1
    // also stands for no transparent colour.
    if (!tree_view)
        return -1;
    const ColourSet* colours = GetColourSet();
    return tree_view->AddImageFile(file_name, colours ? colours->remote_transparent : -1);
}

void WebToolBar::UpdateAtomItem(const WebAtom& atom, int mask)
{
    if (tree_view)
        tree_view->UpdateItem(atom, mask);
}

WebAtom* WebToolBar::HitTest(int x, int y) const
{
    return tree_view ? tree_view->HitTest(x, y) : nullptr;
}

void WebToolBar::SelectAtom(WebAtom* atom, int code)
{
    // The current atom is kept even without a view, since AppendUserName decides by it.
    SetCurrentAtom(atom);
    if (tree_view)
        tree_view->SelectAtom(atom, code);
}

void WebToolBar::SetDropHighlight(WebAtom* atom)
{
    if (tree_view)
        tree_view->SetDropHighlight(atom);
}

WebAtom* WebToolBar::GetDropHighlight() const
{
    return tree_view ? tree_view->GetDropHighlight() : nullptr;
}

// --- dragging -------------------------------------------------------------------------------

void WebToolBar::DragEnter(const char* text)
{
    WebAtom* selected = tree_view ? tree_view->GetSelectedAtom() : nullptr;
    // The number is kept, not the pointer: a refill during the drag deletes the old atoms, and
    // DragLeave looks the number up again. 0 means nothing was selected.
    drag_start_atom = selected ? selected->GetNumber() : 0;
    // Kept apart from the text, so that a drag without a link differs from one with an empty link.
    dragging_text = text != nullptr;
    dragged_text = text ? text : "";
}

void WebToolBar::DragOver(int x, int y, std::uint32_t& effect)
{
    WebAtom* atom = HitTest(x, y);
    if (!atom || !atom->AcceptsDrop()) {
        // A null atom clears the highlight; an atom that takes no drop is still highlighted, but
        // the effect is none.
        SetDropHighlight(atom);
        effect = 0;
    } else {
        const std::size_t query = dragged_text.find('?');
        const std::size_t markup = dragged_text.find('<');
        // An absent "?" is npos, larger than any position, so a "<" without a "?" also skips the
        // rules. "App<x?y" skips them, "App?q=<x" does not.
        const bool skip_rules = !dragging_text || (markup != std::string::npos && markup < query);
        std::string host, application;
        if (!skip_rules && host_and_application(dragged_text, host, application) &&
            ascii_equal_ignoring_case(host, atom->GetServer())) {
            const std::string source = host + " " + application;
            const std::string target_key = atom->GetServer() + " " + atom->GetApplicationWord();
            // The rules can just take the effect away: where they allow the drop, or do not apply,
            // the caller's value stays. They are asked for links from the atom's own server and
            // targets of type 10.
            if (atom->GetType() == 10 && !IsDropAllowed(source, target_key))
                effect = 0;
        }
        SetDropHighlight(atom);
    }
    if (tree_view && tree_view->IsVisible())
        tree_view->DragScrollStep();
}

void WebToolBar::DragLeave()
{
    // Puts the selection back to where it was when the drag came in; with nothing selected then,
    // it is cleared.
    SelectAtom(drag_start_atom ? WebAtom::FromNumber(drag_start_atom) : nullptr, 9);
    SetDropHighlight(nullptr);
    dragged_text.clear();
    dragging_text = false;
    if (tree_view && tree_view->IsVisible())
        tree_view->DragScrollStep();
}

void WebToolBar::LoadDropRules(const std::string& file_name)
{
    // Old rules go first, so a file that cannot be opened leaves none, and IsDropAllowed then
    // permits everything.
    drop_rows.clear();
    drop_keys.clear();
    std::ifstream in(file_name, std::ios::binary);
    if (!in)
        return;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    // A line counts only when "\r\n" ends it; text behind the last one is not taken.
    for (std::size_t end = text.find("\r\n"); end != std::string::npos;
         start = end + 2, end = text.find("\r\n", start)) {
        const std::string line = text.substr(start, end - start);
        // Split at the last blank because the key holds one itself: "srv MPRF 101" gives key "srv
        // mprf" and row "101".
        const std::size_t blank = line.rfind(' ');
        const std::string key = blank == std::string::npos ? std::string() : line.substr(0, blank);
        const std::string row = blank == std::string::npos ? line : line.substr(blank + 1);
        // The number is the line's place in the file and serves both as its row and as its column
        // in the other rows. A repeated key points to its later line, while the earlier one still
        // takes up a number.
        drop_keys[ascii_lowered(key)] = drop_rows.size();
        drop_rows.push_back(row);
    }
}

bool WebToolBar::IsDropAllowed(std::string source_key, std::string target_key) const
{
    if (drop_keys.empty())
        return true;
    const auto source = drop_keys.find(ascii_lowered(source_key));
    const auto target = drop_keys.find(ascii_lowered(target_key));
    // The rules bind just the pairs they list; with either side unknown the drop is allowed.
    if (source == drop_keys.end() || target == drop_keys.end())
        return true;
    // The target picks the row and the source the column: in row "101" sources 0 and 2 are allowed
    // and source 1 is refused.
    const std::string& row = drop_rows[target->second];
    // A row shorter than the source's number says nothing for it: refused.
    return source->second < row.size() && row[source->second] == '1';
}
