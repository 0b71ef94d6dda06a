/*
 * Starts back-end actions in two ways. A WebAtomTevoOstra splits a launch command off its name
 * when it is filled and, on Execute, builds a call text from it and runs that through the back
 * end; without a command it behaves as a plain atom. A WebAtomExternal instead sends a background
 * download to the portal, tagged with a text that goes along in the notification.
 */
#include "BackEndAutomation.h"
#include "PluginCore.h"
#include "ToolbarListHost.h"
#include "WebAtomClasses.h"
#include "WebMultiToolbar.h"
#include "WebToolBar.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr std::string_view session_marker = "[click]";
constexpr std::string_view program_marker = "[exec ]";
// Both markers have exactly this length, the blank in "[exec ]" included; BuildCallText cuts the
// command by it.
constexpr std::size_t marker_width = 7;
constexpr std::size_t padding_width = 3800;

// The code goes between the call text's quotes: nothing in it may end the text or the call.
bool is_plain_code(std::string_view code)
{
    for (const char c : code) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == ' ' || c == '_' || c == '.' || c == '-';
        if (!plain)
            return false;
    }
    return true;
}

ToolbarListHost* host_of(const WebAtom& atom)
{
    const PluginInstance* instance = atom.GetInstance();
    return instance && instance->toolbars ? instance->toolbars->GetHost() : nullptr;
}

std::string version_text(const WebToolBar& toolbar)
{
    char version[16];
    std::snprintf(version, sizeof version, "%lx",
                  static_cast<unsigned long>(toolbar.GetDefinitionVersion()));
    return version;
}

} // namespace

bool WebAtomTevoOstra::InitFromRecord(const AtomRecord& record)
{
    WebAtom::InitFromRecord(record);
    // Cleared before the id test, so an atom filled again keeps no command from its earlier
    // record.
    launch_command.clear();
    if (record.id != 99)
        return true;
    std::string name = GetName();
    std::size_t at = name.find(session_marker);
    if (at == std::string::npos)
        at = name.find(program_marker);
    // "Orders[click]AB01" leaves the name "Orders" and the command "[click]AB01". With id 99 and
    // no marker the name becomes empty.
    if (at != std::string::npos) {
        launch_command = name.substr(at);
        name.resize(at);
    } else {
        name.clear();
    }
    SetName(name.c_str());
    return true;
}

bool WebAtomTevoOstra::BuildCallText(const std::string& command, std::string& text)
{
    text.clear();
    // A shorter command cannot hold a marker. One that is only a marker passes and gives an empty
    // id.
    if (command.size() < marker_width)
        return false;
    const std::string_view marker = std::string_view(command).substr(0, marker_width);
    const char* kind = nullptr;
    if (marker == session_marker)
        kind = "session";
    else if (marker == program_marker)
        kind = "other_program";
    std::string code = command.substr(marker_width);
    if (!kind || !is_plain_code(code))
        return false;
    // The node is a quoted argument of the call, so the quotes inside it are doubled.
    const std::string head = std::string("abrtlnkdsp.start.node(\"<node><atr name=\"\"type\"\">") +
                             kind + "</atr><atr name=\"\"id\"\">";
    const std::string tail = "</atr></node>";
    // What is left for the code once the terminating NUL, head, tail, padding and the closing
    // quote and bracket are counted. A longer code is cut, so the text with its NUL fits a buffer
    // of BackEndReplySize. That size must stay above the sum of the fixed parts, or the unsigned
    // subtraction wraps; keep this in step with the line that joins the text.
    const std::size_t room = BackEndReplySize - 1 - head.size() - tail.size() - padding_width - 2;
    if (code.size() > room)
        code.resize(room);
    text = head + code + tail + std::string(padding_width, ' ') + "\")";
    return true;
}

bool WebAtomTevoOstra::Execute(const char* url, const char* rest, std::int8_t mode,
                               IDispatch* manager)
{
    // Both the type path and a command are needed; any other atom takes the normal page request.
    if (GetTypePath().find("ExternalAction[Tevo]/99") == std::string::npos ||
        launch_command.empty())
        return WebAtom::Execute(url, rest, mode, manager);
    std::string text;
    // A refused command starts nothing and still reports true, without falling back to a page
    // request.
    if (!BuildCallText(launch_command, text))
        return true;
    // The back end writes its reply over the call text, as into any buffer of its callers.
    char buffer[BackEndReplySize];
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    RunBackEndCall(buffer, buffer);
    return true;
}

bool WebAtomExternal::Execute(const char* url, const char* rest, std::int8_t, IDispatch*)
{
    WebToolBar* toolbar = GetToolbar();
    ToolbarListHost* host = host_of(*this);
    // A URL without a rest is not a complete routed request and is dropped.
    if (!toolbar || !host || (url && !rest))
        return true;
    // The toolbar's protocol: an https portal must not be asked over plain http.
    const std::string scheme =
        toolbar->GetProtocolName().empty() ? "http" : toolbar->GetProtocolName();
    const std::string& path = GetTypePath();
    std::string request;
    auto notification = std::make_unique<UrlNotification>();
    if (!url) {
        // The atom's own request goes to the server named in the type path, its first segment,
        // capped at 99 characters; without a slash the whole path up to that cap is used.
        const std::string server = path.substr(0, std::min<std::size_t>(path.find('/'), 99));
        request = scheme + "://" + server + "/kvnp$" + version_text(*toolbar) + "/" + path;
        notification->text = "<START_NSNOTIFY>";
    } else {
        // A routed request goes to the atom's stored server, with the rest behind "<".
        request = scheme + "://" + GetServer() + "/kvnp$" + version_text(*toolbar) + "/" + path +
                  "<" + rest;
        notification->text = "ExternalAction";
    }
    // Comes last, as it works on the finished request; the notification then passes to the host.
    toolbar->AppendUserName(request);
    (void)host->StartToolbarDownload(request, std::move(notification), toolbar->GetRequestLogin());
    return true;
}
