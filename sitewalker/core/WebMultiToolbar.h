#pragma once

#include "KVDCParser.h"
#include "ToolbarCreationRecord.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class WebToolBar;
class WebAtom;
class IDispatch;
class IUnknown;
struct PluginInstance;
class ToolbarListHost;
class AtomTreeView;
class ConnectingNotice;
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
    // The control's record in the plug-in core, which the toolbars and atoms request through.
    void SetPluginInstance(PluginInstance* record) { instance = record; }
    ToolbarListHost* GetHost() const { return host; }
    void SetLookType(std::int16_t look) { look_type = look; }
    // The mode of every toolbar, also of those made later.
    virtual void SetActiveMode(std::int16_t mode);
    std::int16_t GetActiveMode() const { return active_mode; }
    // The control's colours (not owned), handed to the toolbars made from here on.
    void SetColourSet(const ColourSet* colours) { colour_set = colours; }
    const ColourSet* GetColourSet() const { return colour_set; }

    // A new toolbar of the list made from the record, active when it is the first one or when
    // `activate` is set; none when the list cannot make one.
    virtual WebToolBar* CreateToolbar(const ToolbarCreationRecord& record, bool activate);
    // A toolbar that hosts the component of the class named by `class_id` (look 10 only), which
    // gets the container and then the parameter text's pairs as calls by name, "ActivateMethod"
    // naming the call made last. None for a bad class id or a component that cannot be made or
    // has no IDispatch; the toolbar stays in the list once made.
    virtual WebToolBar* CreateComponentToolbar(const std::string& class_id,
                                               const std::string& parameters, IDispatch* container);
    // Makes the toolbar the one active toolbar of the list and lays the control's windows out.
    virtual void ActivateToolbar(WebToolBar* toolbar);
    // The first active toolbar in list order, or none.
    WebToolBar* GetActiveToolbar() const;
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

    // The first toolbar whose definition URL equals `url` without regard to case and, with a
    // name, whose name equals it exactly.
    WebToolBar* FindToolbar(std::string_view url, const std::string* name) const;
    // The first toolbar whose definition URL equals `url` exactly.
    WebToolBar* FindToolbarExact(std::string_view url) const;
    // Appends every toolbar whose definition URL equals `url` without regard to case.
    std::size_t CollectToolbars(std::string_view url, std::vector<WebToolBar*>& list) const;
    // Notify on the toolbars in order until one answers 2.
    void NotifyToolbars(int kind, const void* data);

    // A chunk of a toolbar definition on its way in the download `stream` (any key that stays
    // the same for one download), delivered at `offset`; 0 starts the definition. Each download
    // has a parser, records and receiving toolbar of its own, so definitions arriving side by
    // side never mix. The receiving toolbar is the first toolbar of the URL that waits for its
    // definition and that no other download fills, else the first of the URL.
    virtual void OnDefinitionData(const void* stream, std::string_view chunk, long offset,
                                  const std::string& url);
    // The download `stream` ended: complete, its last line is read and every toolbar of the
    // definition is built once; failed, nothing is built and its toolbars say so.
    virtual void OnDefinitionEnd(const void* stream, const std::string& url, bool complete);
    // The definition of `url` could not be had at all (no data came): its toolbars that wait
    // for it say that it failed.
    virtual void DefinitionFailed(const std::string& url);
    // A reply that is neither a definition nor server actions, whole, once its stream ended
    // complete; true when it was an action block. A block that does not parse shows -1050 and
    // runs nothing; one that does runs with no control, so a redirect does not take place.
    virtual bool HandleServerReply(std::string_view reply, const std::string& url);
    // Requests the definition of `url` again (NEW_DESKTOP=NO and the user name added); the data
    // refills the toolbars of the URL.
    virtual void ReloadToolbar(const std::string& url);
    // Hands a link to the active toolbar (HandleUrl); true when it took the URL.
    virtual bool OpenUrl(const std::string& url, WebAtom* atom, IDispatch* manager);
    // A drag over the control, handed to the active toolbar (none: nothing, and `effect` stays).
    // `text` is the dragged link, or null when the drag offers none; the point is in the active
    // toolbar's tree view coordinates.
    void DragEnter(const char* text);
    void DragOver(int x, int y, std::uint32_t& effect);
    void DragLeave();

    // What a download in flight has read so far; none for a stream the list does not know.
    const KVDCParser* ParserOf(const void* stream) const;
    const KVDCParser::RecordList* PendingRecordsOf(const void* stream) const;

    // The windows made for the toolbars, in order.
    std::size_t TreeViewCount() const { return tree_views.size(); }

private:
    bool ConnectComponent(IUnknown& component, const std::string& parameters, IDispatch* container);

    std::vector<WebToolBar*> toolbars;
    std::vector<std::unique_ptr<WebToolBar>> made; // the toolbars this list made
    ToolbarListHost* host = nullptr;
    PluginInstance* instance = nullptr; // the record that owns this list
    const ColourSet* colour_set = nullptr;
    std::int16_t look_type = 10;
    std::int16_t active_mode = 0;
    // One definition download's reading state.
    struct DefinitionStream
    {
        std::string url;
        KVDCParser parser;
        KVDCParser::RecordList records;
        ToolbarCreationRecord creation; // collects the name of an end line
        long receiving = 0;             // the receiving toolbar's handle; 0: none
        bool header_seen = false;       // the header was whole: the text is a definition
    };
    DefinitionStream& stream_state(const void* stream, const std::string& url);
    WebToolBar* receiving_toolbar(const DefinitionStream& state) const;
    WebToolBar* waiting_toolbar(const std::string& url) const;
    // The receiving toolbar builds its atoms from the records read so far; the records go.
    void FlushRecords(DefinitionStream& state);
    void take_header(DefinitionStream& state, WebToolBar& toolbar, bool announce);
    // Handles the end lines the parser stopped at; the flags of the last parse.
    std::uint16_t follow_end_lines(DefinitionStream& state, std::uint16_t flags);

    std::vector<std::unique_ptr<AtomTreeView>> tree_views;
    std::vector<std::unique_ptr<ConnectingNotice>> notices;
    std::map<const void*, std::unique_ptr<DefinitionStream>> streams;
};
