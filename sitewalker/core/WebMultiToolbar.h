#pragma once

#include "KVDCParser.h"
#include "ToolbarCreationRecord.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class WebToolBar;
class WebAtom;
class IDispatch;
class ToolbarListHost;
struct ColourSet;

// The toolbars of one control and what arrives for them. This is the part the plug-in core
// and the control hand their work to; building toolbars from definitions, server actions,
// redirects, data blocks, component toolbars and opening URLs come in through the virtual
// operations, which hold the least until they are filled.
class WebMultiToolbar
{
public:
    WebMultiToolbar();
    virtual ~WebMultiToolbar();
    WebMultiToolbar(const WebMultiToolbar&) = delete;
    WebMultiToolbar& operator=(const WebMultiToolbar&) = delete;

    // A toolbar made elsewhere, not owned here.
    void AddToolbar(WebToolBar* toolbar) { toolbars.push_back(toolbar); }
    const std::vector<WebToolBar*>& GetToolbars() const { return toolbars; }

    // The control the list works for (not owned; null: none).
    void SetHost(ToolbarListHost* control) { host = control; }
    ToolbarListHost* GetHost() const { return host; }
    void SetLookType(std::int16_t look) { look_type = look; }
    std::int16_t GetLookType() const { return look_type; }
    // The mode of every toolbar, also of those made later.
    virtual void SetActiveMode(std::int16_t mode);
    std::int16_t GetActiveMode() const { return active_mode; }
    // The control's colours (not owned), handed to the toolbars made from here on.
    void SetColourSet(const ColourSet* colours) { colour_set = colours; }
    const ColourSet* GetColourSet() const { return colour_set; }

    // A new toolbar of the list made from the record, active when it is the first one or when
    // `activate` is set; none when the list cannot make one.
    virtual WebToolBar* CreateToolbar(const ToolbarCreationRecord& record, bool activate);
    // A toolbar that hosts the component of the class named by `class_id` with its parameter
    // text and container; none while the list cannot make such toolbars.
    virtual WebToolBar* CreateComponentToolbar(const std::string& class_id,
                                               const std::string& parameters, IDispatch* container);
    virtual void ActivateToolbar(WebToolBar* toolbar);
    WebToolBar* GetActiveToolbar() const { return active; }
    // The toolbar of the list a handle names; none for a handle of a toolbar that died, of
    // another list, or of no toolbar.
    WebToolBar* FromHandle(long handle) const;
    static long HandleOf(const WebToolBar& toolbar);
    // The first toolbar whose server URL matches `server` (ServerMatches).
    WebToolBar* FindToolbarByServer(std::string_view server) const;
    // A toolbar's server URL matches an argument that holds a "/" when both are equal, one
    // without "/" when the server URL's text behind its first "/" is; case-sensitive.
    static bool ServerMatches(std::string_view server_url, std::string_view argument);
    // Asks the server to redirect to `url`, as the kind of request `kind` names (none: plain).
    // 0 when a toolbar sent the request; nothing is sent while the list cannot do it.
    virtual int RequestRedirect(const std::string& url, const char* kind);
    // Asks for the next block of records of the external data a cursor names.
    virtual void RequestExternalData(const std::string& parameters, const std::string* cursor);

    // The first toolbar whose definition URL equals `url` exactly.
    WebToolBar* FindToolbarExact(std::string_view url) const;
    // Appends every toolbar whose definition URL equals `url` without regard to case.
    std::size_t CollectToolbars(std::string_view url, std::vector<WebToolBar*>& list) const;
    // Notify on the toolbars in order until one answers 2.
    void NotifyToolbars(int kind, const void* data);

    // A chunk of a toolbar definition: parsed into the list's records.
    virtual void OnDefinitionData(std::string_view chunk, long offset, const std::string& url);
    // A chunk of a reply that is no definition; true when it was a server action.
    virtual bool HandleServerReply(std::string_view, const std::string&) { return false; }
    virtual void ReloadToolbar(const std::string&) {}
    // True when a toolbar took the URL.
    virtual bool OpenUrl(const std::string&, WebAtom*, IDispatch*) { return false; }

    KVDCParser& parser() { return definition_parser; }
    KVDCParser::RecordList& records() { return parsed_records; }

private:
    std::vector<WebToolBar*> toolbars;
    std::vector<std::unique_ptr<WebToolBar>> made; // the toolbars this list made
    ToolbarListHost* host = nullptr;
    WebToolBar* active = nullptr; // one of toolbars
    const ColourSet* colour_set = nullptr;
    std::int16_t look_type = 10;
    std::int16_t active_mode = 0;
    KVDCParser definition_parser;
    KVDCParser::RecordList parsed_records;
    ToolbarCreationRecord creation;
};
