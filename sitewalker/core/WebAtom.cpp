/*
 * Holds the state of one entry in a toolbar's tree, builds the server URL it stands for and opens
 * that URL in a frame or as a background download. An atom is filled from a record by
 * InitFromRecord or from another atom by CopyAtomFrom, and reaches its toolbar through a pointer
 * that may be null. Constructor and destructor keep a shared table of live atoms by number, so
 * that an image request can name its atom without carrying an address. Notify moves display state
 * to a matching atom and takes in images that arrive later.
 */
#include "WebAtom.h"

#include "PluginCore.h"
#include "ToolbarListHost.h"
#include "UrlHelpers.h"
#include "WebFolder.h"
#include "WebMultiToolbar.h"
#include "WebToolBar.h"


#include <platform/AsciiText.h>

#include <cstdio>
#include <cstring>

#include <unordered_map>

namespace {

// The live atoms by number. The control runs on one thread; numbers only grow, so a stale
// number can never come to name a newer atom.
struct LiveAtoms
{
    std::unordered_map<long, WebAtom*> atoms;
    // The number given out last; the first atom gets 1, which leaves 0 free to mean "no number".
    long last = 0;
};

LiveAtoms& live()
{
    static LiveAtoms table;
    return table;
}

constexpr std::size_t ancestor_path_width = 511;

} // namespace

WebAtom* WebAtom::FromNumber(long number)
{
    // A number whose atom is gone is absent from the table and yields null, so callers have to
    // test the result.
    const auto found = live().atoms.find(number);
    return found == live().atoms.end() ? nullptr : found->second;
}

WebAtom::WebAtom()
{
    number = ++live().last;
    live().atoms.emplace(number, this);
}

WebAtom::~WebAtom()
{
    // Zero means that TakeNumberOf gave this atom's number to another one, whose table entry must
    // survive.
    if (number != 0)
        live().atoms.erase(number);
}

// Lets this atom answer to the number of `old`, so that requests already sent under it find the
// new atom. If atom 7 takes over from atom 3, entry 7 is erased, entry 3 points here, and `old` is
// left with 0. An atom without a number has nothing to give.
void WebAtom::TakeNumberOf(WebAtom& old)
{
    if (&old == this || old.number == 0)
        return;
    if (number != 0)
        live().atoms.erase(number);
    number = old.number;
    old.number = 0;
    live().atoms[number] = this;
}

// Like MatchSameAtom, a MatchFunction for Find: 0 is a match and -1 is none, as with strcmp. The
// key is untyped, so the caller must pass what the chosen function casts it to, here a
// zero-terminated text and there a WebAtom.
int WebAtom::MatchTypePath(const WebAtom& atom, const void* key)
{
    if (atom.type_path.empty() || key == nullptr)
        return -1;
    return ascii_equal_ignoring_case(atom.type_path, static_cast<const char*>(key)) ? 0 : -1;
}

int WebAtom::MatchSameAtom(const WebAtom& atom, const void* key)
{
    return key != nullptr && atom.IsSameAtom(*static_cast<const WebAtom*>(key)) ? 0 : -1;
}

// Serves both an AtomRecord and another WebAtom, which have these members under the same names.
// The number is left out, since each one in the table leads to a single atom.
template <class Source> void WebAtom::TakeShared(const Source& source)
{
    id = source.id;
    name = source.name;
    server = source.server;
    type_path = source.type_path;
    image_url = source.image_url;
    application = source.application;
    child_count = source.child_count;
    toolbar = source.toolbar;
    colour_set = source.colour_set;
}

bool WebAtom::InitFromRecord(const AtomRecord& record)
{
    TakeShared(record);
    parameters = record.parameters;

    std::string value;
    if (GetQueryParam(parameters, "MODES", value)) {
        // Searched as substrings, so one MODES value can set both flags. Flags are only added
        // here; none is cleared.
        if (value.find("STANDARD") != std::string::npos)
            flags |= StandardMode;
        if (value.find("INTEGRATED") != std::string::npos)
            flags |= IntegratedMode;
    }
    if (GetQueryParam(parameters, "DEFAULT_ICON", value) && value == "TRUE")
        flags |= DefaultIcon;
    // The record's underscores become blanks, and IsSameAtom later compares names in this
    // converted form.
    for (char& c : name)
        if (c == '_')
            c = ' ';
    return true;
}

bool WebAtom::CanRename() const
{
    return type_code == 20 || type_code == 25 || type_code == 30;
}

bool WebAtom::AcceptsDrop() const
{
    // The qualified call uses the type code test above even for a derived class that defines its
    // own CanRename.
    return !WebAtom::CanRename();
}

std::string WebAtom::QueryText(const char* rest) const
{
    // The sources are tried in order: an extra query replaces whatever the parameters would give,
    // and PASS_PARAMS goes before the text behind an "@". For instance "PASS_PARAMS&A=1" gives
    // "?A=1", and so does "X@A=1".
    if (has_extra_query)
        return (rest && std::strchr(rest, '?') ? "&" : "?") + extra_query;
    if (parameters.find("PASS_PARAMS") != std::string::npos) {
        std::string passed = parameters;
        RemoveQueryParam(passed, "PASS_PARAMS");
        return "?" + passed;
    }
    const std::size_t at = parameters.find('@');
    // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
    // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    if (at != std::string::npos)
        return "?" + parameters.substr(at + 1);
#pragma GCC diagnostic pop
    return {};
}

std::string WebAtom::GetServerUrl(const char* rest) const
{
    if (!toolbar)
        return {};
    char version[16];
    // The version is written in hexadecimal, so 26 appears as "1a".
    std::snprintf(version, sizeof version, "%lx",
                  static_cast<unsigned long>(toolbar->GetDefinitionVersion()));
    const std::string& scheme = toolbar->GetProtocolName();
    if (rest)
        return scheme + "://" + server + "/kvnp$" + version + "/" + type_path + "<" + rest +
               QueryText(rest);
    // Without `rest` the host is the part of the type path before its first "/", or the whole path
    // if it has none.
    std::string host = type_path.substr(0, type_path.find('/'));
    if (ascii_equal_ignoring_case(scheme, "https")) {
        const std::size_t slash = server.find('/');
        host = (slash == std::string::npos ? server : server.substr(0, slash + 1)) + host;
    }
    return scheme + "://" + host + "/kvnp$" + version + "/" + type_path + QueryText(nullptr);
}

bool WebAtom::Execute(const char* url, const char* rest, std::int8_t mode, IDispatch* manager)
{
    ToolbarListHost* host = nullptr;
    if (instance && instance->toolbars)
        host = instance->toolbars->GetHost();
    // `rest` may be null only together with `url`, because it is searched with strstr further
    // down. Of `url` itself only its presence counts; the address requested is the one
    // GetServerUrl builds.
    if (!toolbar || !host || (url && !rest))
        return true;
    // The toolbar's login never goes into a URL: URLs reach the host, its log and other
    // windows; the downloads send it as a header, with this toolbar's requests alone.
    std::string request = GetServerUrl(rest);
    toolbar->AppendUserName(request);
    const auto in_background = [&](std::string text) {
        auto notification = std::make_unique<UrlNotification>();
        notification->text = std::move(text);
        notification->manager = manager;
        (void)host->StartToolbarDownload(request, std::move(notification),
                                         toolbar->GetRequestLogin());
    };
    if (!url) {
        if (type_path.find("ExternalAction") != std::string::npos)
            in_background("ExternalAction");
        else
            host->OpenInFrame(request, toolbar->GetTarget());
        return true;
    }
    // In a frame go a non-folder with mode -1 and anything that asks for it by ATOM_BEHAVE or
    // SHOW_RES. The rest is downloaded in the background, and for a folder the notification
    // carries the toolbar's definition URL instead of the request.
    if ((!IsFolder() && mode == -1) || parameters.find("ATOM_BEHAVE") != std::string::npos ||
        std::strstr(rest, "SHOW_RES") != nullptr)
        host->OpenInFrame(request, toolbar->GetTarget());
    else
        in_background(IsFolder() ? toolbar->GetDefinitionUrl() : request);
    return true;
}

void WebAtom::SetName(const char* text)
{
    // Null leaves the name as it is, as SetTypePath does with the path, while SetImageUrl empties
    // its text on null.
    if (text)
        name = text;
}

void WebAtom::SetTypePath(const char* text)
{
    if (text)
        type_path = text;
}

void WebAtom::SetImageUrl(const char* text)
{
    image_url = text ? text : "";
}

void WebAtom::SetExtraQuery(const char* text)
{
    // Kept apart from the text because an empty extra query still counts: QueryText then yields a
    // bare "?" and ignores the parameters. Only null switches it off.
    has_extra_query = text != nullptr;
    extra_query = text ? text : "";
}

void WebAtom::RequestImage()
{
    if (HasFlags(DefaultIcon) || toolbar == nullptr)
        return;
    // Sends the number rather than the pointer, since the atom may be gone by the time the number
    // comes back; FromNumber then gives null.
    std::string url = image_url + "?WATOM_PTR=" + std::to_string(number);
    toolbar->AppendUserName(url);
    toolbar->RequestImageUrl(instance, url);
}

bool WebAtom::AttachToTree(WebFolder& parent_folder, const std::vector<WebAtom*>&,
                           std::size_t& position)
{
    parent_folder.AddChild(this);
    ++position;
    return true;
}

void WebAtom::SetImage(const std::string& file_name)
{
    if (toolbar == nullptr) {
        image_index = -1;
        return;
    }
    // The index is stored before the item is updated, as the toolbar is handed this atom to update
    // from.
    image_index = toolbar->AddAtomImage(*this, file_name);
    toolbar->UpdateAtomItem(*this, WebToolBar::UpdateImage);
}

WebAtom* WebAtom::Find(const void* key, MatchFunction match)
{
    return match(*this, key) == 0 ? this : nullptr;
}

std::int16_t WebAtom::Notify(int kind, const void* data)
{
    switch (kind) {
    case CarryStateOver:
        if (toolbar) {
            // This atom is the outgoing one and `same` its counterpart in the toolbar. The
            // counterpart inherits the tree item and flags, but the image index only if both have
            // the same image URL; otherwise -1 marks it as without one. With no counterpart, the
            // tree item is deleted.
            WebAtom* same = toolbar->FindSameAtom(*this);
            if (same && same != this) {
                same->tree_item = tree_item;
                same->flags = flags;
                same->image_index = same->image_url == image_url ? image_index : -1;
            } else if (!same) {
                toolbar->UpdateAtomItem(*this, WebToolBar::DeleteItem);
            }
        }
        break;
    case ImageArrived:
        if (data) {
            const auto& notice = *static_cast<const ImageNotice*>(data);
            // The atom's image URL may have changed since the request, so an image for any other
            // URL is ignored.
            if (image_url == notice.image_url)
                SetImage(notice.file_name);
        }
        break;
    case TreeItemsRemoved:
        tree_item = 0;
        break;
    default:
        break;
    }
    return 1;
}

void WebAtom::GetAncestorPath(std::string& buffer) const
{
    buffer.clear();
    for (const WebAtom* ancestor = parent; ancestor; ancestor = ancestor->parent) {
        if (ancestor->name.empty())
            continue;
        // Each ancestor is put in front, so a parent "B" inside "A" gives "A\B\". Cutting to the
        // width drops the end, which is the part nearest to this atom.
        buffer = ancestor->name + '\\' + buffer;
        if (buffer.size() > ancestor_path_width)
            buffer.resize(ancestor_path_width);
    }
}

bool WebAtom::IsSameAtom(const WebAtom& other) const
{
    // An atom without a name or type path matches nothing, not even itself.
    if (name.empty() || type_path.empty() || other.name.empty() || other.type_path.empty())
        return false;
    if (type_path != other.type_path)
        return false;
    std::string mine, theirs;
    GetAncestorPath(mine);
    other.GetAncestorPath(theirs);
    // The path ends in a backslash or is empty, so the name can be joined directly. Unlike
    // MatchTypePath, these comparisons heed case.
    return mine + name == theirs + other.name;
}

void WebAtom::CopyAtomFrom(const WebAtom& source)
{
    TakeShared(source);
    tree_item = source.tree_item;
    image_index = source.image_index;
    flags = source.flags;
    instance = source.instance;
    parent = source.parent;
}

bool WebAtom::CopyFrom(const WebAtom& source)
{
    CopyAtomFrom(source);
    return true;
}

// The base class converts to nothing and leaves the target untouched.
bool WebAtom::ConvertTo(std::int32_t, WebAtom&)
{
    return false;
}

void WebAtom::ReplaceTypePathText(std::string_view from, std::string_view to)
{
    // The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
    // again: "a" to "aa" turns "ba" into "baa" and stops.
    for (std::size_t at = type_path.find(from); at != std::string::npos;
         at = type_path.find(from, at + to.size()))
        type_path.replace(at, from.size(), to);
}
