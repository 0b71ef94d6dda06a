#pragma once

#include "AtomMenu.h"
#include "AtomRecord.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ColourSet;
struct PluginInstance;
class IDispatch;
class QWidget;
class WebFolder;
class WebToolBar;

// One item of a toolbar: filled from its record, placed in a folder of the toolbar's tree, found
// and notified over that tree. Every live atom has a number in a process-wide table; the number
// goes into image requests (WATOM_PTR) and names the atom until it dies, or the atom that took
// its place when a folder converted it. A dead atom's number names nothing and is never reused.
class WebAtom
{
public:
    // Flags.
    static constexpr std::uint32_t NoOwnItem = 0x1;
    static constexpr std::uint32_t StandardMode = 0x2;
    static constexpr std::uint32_t IntegratedMode = 0x4;
    static constexpr std::uint32_t DefaultIcon = 0x8;
    static constexpr std::uint32_t FolderOpen = 0x10000;
    static constexpr std::uint32_t OffersCreateFolder = 0x20000;
    static constexpr std::uint32_t OpensNoPage = 0x40000;

    // Notification kinds.
    static constexpr int CarryStateOver = 1;
    static constexpr int ImageArrived = 2;
    static constexpr int TreeItemsRemoved = 3;

    // The data of an ImageArrived notice.
    struct ImageNotice
    {
        std::string file_name;
        std::string image_url;
    };

    // Returns 0 when the atom matches the key, -1 otherwise.
    using MatchFunction = int (*)(const WebAtom& atom, const void* key);
    // Key: a NUL-terminated type path, compared without regard to case.
    static int MatchTypePath(const WebAtom& atom, const void* key);
    // Key: a WebAtom; IsSameAtom.
    static int MatchSameAtom(const WebAtom& atom, const void* key);

    // The live atom a number names, or none.
    static WebAtom* FromNumber(long number);

    WebAtom();
    WebAtom(const WebAtom&) = delete;
    WebAtom& operator=(const WebAtom&) = delete;
    virtual ~WebAtom();

    virtual bool InitFromRecord(const AtomRecord& record);
    virtual std::int32_t GetAtomType() const { return type_code; }
    virtual std::int32_t GetType() const { return type_code; }
    virtual void SetType(std::int32_t code) { type_code = code; }
    virtual bool CanRename() const;
    virtual bool AcceptsDrop() const;
    // Asks the server for the atom's page: shown in the toolbar's target frame, or fetched in the
    // background for server actions, a routed request's manager or a folder's definition. A
    // routed request (of the control's link scheme) gives the URL and its rest; a URL without a
    // rest does nothing. Always true.
    virtual bool Execute(const char* url, const char* rest, std::int8_t mode, IDispatch* manager);
    // Shows the atom's context menu (BuildContextMenu) at a screen point over `owner`, which
    // gets the chosen command; an empty menu shows nothing.
    virtual void ShowContextMenu(int screen_x, int screen_y, QWidget* owner);
    // The control's menu resource that RSRC_MENU names, else the commands that the parameters
    // and the atom's state offer. False, and no items, for a resource the control lacks.
    virtual bool BuildContextMenu(AtomMenu& menu) const;
    // A command of the atom's menu that the tree does not carry out itself; only "&Edit" does
    // something here: it opens the atom's administration page.
    virtual void OnMenuCommand(int id);
    virtual void SetToolbar(WebToolBar* toolbar) { this->toolbar = toolbar; }
    virtual void SetName(const char* text);
    virtual void SetTypePath(const char* text);
    virtual void SetImageUrl(const char* text);
    virtual void RequestImage();
    virtual WebToolBar* GetToolbar() const { return toolbar; }
    virtual bool IsFolder() const { return false; }
    // Attaches the atom at `position` of `atoms` to `parent` and moves the position past it.
    virtual bool AttachToTree(WebFolder& parent, const std::vector<WebAtom*>& atoms,
                              std::size_t& position);
    virtual std::size_t GetChildCount() const { return 0; }
    virtual WebAtom* GetChild(std::size_t) const { return nullptr; }
    virtual void ApplyActiveMode(std::int16_t) {}
    // Takes the image of a file that arrived; the toolbar draws it into its image list.
    virtual void SetImage(const std::string& file_name);
    virtual void CopyImageFrom(const WebAtom& other) { image_index = other.image_index; }
    virtual WebAtom* Find(const void* key, MatchFunction match);
    virtual std::int16_t Notify(int kind, const void* data);
    // The names of the ancestors, outermost first, each followed by "\"; at most 511 characters.
    virtual void GetAncestorPath(std::string& buffer) const;
    virtual bool CopyFrom(const WebAtom& source);
    virtual bool ConvertTo(std::int32_t code, WebAtom& new_atom);
    virtual void SetColourSet(const ColourSet* colours) { colour_set = colours; }

    // The atom's server URL: scheme://host/kvnp$version/type path and the query; with a routed
    // request's rest, scheme://server/kvnp$version/type path<rest and the query.
    std::string GetServerUrl(const char* rest) const;
    // "?" (or "&" behind a rest holding "?") and the extra query; else the parameters without
    // PASS_PARAMS when they hold it; else the text behind their first "@"; else empty.
    std::string QueryText(const char* rest) const;

    bool IsSameAtom(const WebAtom& other) const;
    // This atom takes the place of `old` in the live table: the old number names this atom from
    // now on and this atom's own number names nothing.
    void TakeNumberOf(WebAtom& old);
    long GetNumber() const { return number; }

    std::int32_t GetId() const { return id; }
    const std::string& GetName() const { return name; }
    const std::string& GetServer() const { return server; }
    const std::string& GetTypePath() const { return type_path; }
    const std::string& GetImageUrl() const { return image_url; }
    const std::string& GetApplicationWord() const { return application; }
    std::int16_t GetRecordChildCount() const { return child_count; }
    WebFolder* GetParent() const { return parent; }
    void SetParent(WebFolder* folder) { parent = folder; }
    std::intptr_t GetTreeItem() const { return tree_item; }
    void SetTreeItem(std::intptr_t item) { tree_item = item; }
    std::int32_t GetImageIndex() const { return image_index; }
    void SetImageIndex(std::int32_t index) { image_index = index; }
    std::uint32_t GetFlags() const { return flags; }
    void SetFlags(std::uint32_t set) { flags = set; }
    void AddFlags(std::uint32_t mask) { flags |= mask; }
    void RemoveFlags(std::uint32_t mask) { flags &= ~mask; }
    bool HasFlags(std::uint32_t mask) const { return (flags & mask) != 0; }
    void SetInstance(PluginInstance* plugin) { instance = plugin; }
    PluginInstance* GetInstance() const { return instance; }
    const std::string& GetParameters() const { return parameters; }
    std::string& GetParameters() { return parameters; }
    const ColourSet* GetColourSet() const { return colour_set; }
    const std::string* GetExtraQuery() const { return has_extra_query ? &extra_query : nullptr; }
    void SetExtraQuery(const char* text);

protected:
    // The copy every atom class shares, without the class's own additions.
    void CopyAtomFrom(const WebAtom& source);
    void ReplaceTypePathText(std::string_view from, std::string_view to);

private:
    // Takes what a record and an atom both name: the identity, the place, the image, the
    // application, the child count, the toolbar and the colours.
    template <class Source> void TakeShared(const Source& source);

    std::int32_t id = 0;
    std::string name;
    std::string server;
    std::string type_path;
    std::string image_url;
    std::string application;
    std::int16_t child_count = 0;
    PluginInstance* instance = nullptr;
    std::int32_t type_code = 0;
    WebToolBar* toolbar = nullptr;
    std::string extra_query;
    bool has_extra_query = false;
    std::intptr_t tree_item = 0;
    std::int32_t image_index = -1;
    std::uint32_t flags = 0;
    WebFolder* parent = nullptr;
    const ColourSet* colour_set = nullptr;
    std::string parameters;
    long number = 0;
};
