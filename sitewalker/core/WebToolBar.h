#pragma once

#include "ToolbarListHost.h"
#include "WebFolder.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct ToolbarCreationRecord;
class AtomTreeView;
class ConnectingNotice;
class KVDCParser;
class IUnknown;

// One toolbar: the top of one tree of atoms, with the server settings its atoms build their URLs
// from. The toolbar list makes it, hands it the records of its definition and the windows that
// show it (a tree view and a connecting notice, either of which may be missing; not owned), and
// makes it active or inactive. Every build replaces the tree and carries the state of the old
// atoms (open folders, tree items, images) over to the same atoms of the new one.
class WebToolBar : public WebTopFolder
{
public:
    // What UpdateAtomItem does to the atom's tree item.
    static constexpr int UpdateImage = 1;
    static constexpr int DeleteItem = 2;
    static constexpr int RepointItem = 4;
    // A notification: the definition URL changed; the data is a UrlChange.
    static constexpr int DefinitionUrlChanged = 251;
    struct UrlChange
    {
        std::string old_url;
        std::string new_url;
    };
    // The control's own bitmaps of top folders and of the toolbar.
    static constexpr int TopFolderBitmap = 216;
    static constexpr int ToolbarBitmap = 220;
    // What the notice says while the definition is on its way, and when it could not be had.
    static constexpr const char* ConnectingText = "Connecting to Weftline server. Please wait...";
    static constexpr const char* LoadFailedText =
        "The toolbar could not be loaded from the Weftline server.";

    WebToolBar();
    ~WebToolBar() override;

    // Builds the tree from atoms in definition order and takes them over: every top folder becomes
    // a child of the toolbar and the folder the atoms after it attach to; atoms before the first
    // top folder attach to the toolbar itself.
    void AttachAtoms(const std::vector<WebAtom*>& atoms);
    // Makes the atoms of the records (the toolbar's own preferences atom first), replaces the tree
    // by them, carries the old tree's state over, fills the tree view and ends the loading.
    virtual void BuildAtoms(const std::vector<std::unique_ptr<AtomRecord>>& records);
    // The atom of one record of this toolbar, or none for a type word without an atom class.
    WebAtom* CreateAtom(AtomRecord& record);
    // The first atom of the tree, in pre-order, that is the same as `other` (IsSameAtom).
    WebAtom* FindSameAtom(const WebAtom& other);
    WebAtom* GetPreferencesAtom() const { return preferences.get(); }
    void OpenPreferences();

    // The mode, and the atoms of the tree follow it; the current atom is forgotten.
    void SetActiveMode(std::int16_t mode);
    std::int16_t GetActiveMode() const { return active_mode; }
    std::int16_t Notify(int kind, const void* data) override;

    // The atom the user last worked with, held by its number so that a deleted atom is never
    // reached through it and a converted one is reached as its replacement.
    void SetCurrentAtom(const WebAtom* atom) { current_atom = atom ? atom->GetNumber() : 0; }
    WebAtom* GetCurrentAtom() const
    {
        return current_atom ? WebAtom::FromNumber(current_atom) : nullptr;
    }

    // Takes the record's texts, colours and version argument.
    void InitFromCreationRecord(const ToolbarCreationRecord& record);
    // The header lines of the toolbar's definition.
    void TakeHeader(const KVDCParser& parser);
    const std::string& GetLocation() const { return location; }
    std::uint32_t GetDefinitionVersion() const { return definition_version; }
    std::int32_t GetView() const { return view; }
    // A definition version this toolbar can show: 0, or a major version up to 3 whose bits 8 to
    // 15 are clear.
    bool IsSupportedVersion() const;

    // An empty URL leaves none.
    void SetDefinitionUrl(std::string url) { definition_url = std::move(url); }
    const std::string& GetDefinitionUrl() const { return definition_url; }
    // An empty target stands for "_blank".
    void SetTarget(const std::string& frame) { target = frame.empty() ? "_blank" : frame; }
    const std::string& GetTarget() const { return target; }

    void SetUserName(std::string name);
    const std::string& GetUserName() const { return user_name; }
    void SetProtocol(const std::string& text);
    const std::string& GetProtocolName() const { return protocol; }
    void SetIsapiPath(const std::string& text);
    const std::string& GetIsapiPath() const { return isapi_path; }
    std::int32_t GetVersionArgument() const { return version_argument; }
    void SetVersionArgument(std::int32_t value) { version_argument = value; }
    // Where the toolbar's requests go: the "#URL" of its definition.
    void SetServerUrl(std::string url) { server_url = std::move(url); }
    const std::string& GetServerUrl() const { return server_url; }
    // The login the toolbar's requests carry; held in memory only, never put into a URL.
    void SetCredentials(std::string name, std::string password)
    {
        login_name = std::move(name);
        login_password = std::move(password);
    }
    const std::string& GetLoginName() const { return login_name; }
    const std::string& GetLoginPassword() const { return login_password; }
    // What the toolbar's own requests carry: its login, for the server of its definition.
    RequestLogin GetRequestLogin() const { return {login_name, login_password, definition_url}; }

    // The windows that show the toolbar (not owned; none: not shown).
    void SetWindows(AtomTreeView* tree, ConnectingNotice* notice);
    AtomTreeView* GetTreeView() const { return tree_view; }
    ConnectingNotice* GetNotice() const { return notice; }
    // The component a component toolbar hosts (one reference held); none for other toolbars.
    void SetComponent(IUnknown* component);
    IUnknown* GetComponent() const { return component_object; }
    // Only the active toolbar shows its windows: the tree, or the notice while loading, and the
    // window of the component it hosts.
    void SetActive(bool on);
    bool IsActive() const { return active; }
    // While loading the toolbar shows its connecting notice in place of its tree.
    void SetLoading(bool on);
    bool IsLoading() const { return loading; }
    // The definition could not be had: the notice says so, or gives the reason alone when one
    // is given (a login the user cancelled), until a reload starts.
    void SetLoadFailed(const std::string& reason = {});
    bool LoadFailed() const { return load_failed; }
    void ClearLoadFailed() { load_failed = false; }
    // Puts a text of the downloads (a cancelled login) into the notice.
    void ShowNotice(const std::string& text);
    const std::string& GetNoticeText() const { return notice_text; }

    // Asks the server to rename the atom, or to make a folder of that name in it; nothing is
    // sent until the toolbar can send requests.
    // The answer reloads the toolbar's definition, which then shows the change.
    virtual void RenameAtom(WebAtom& atom, const std::string& name);
    virtual void CreateFolder(WebAtom& folder, const std::string& name);
    // Hands a dropped text to the server for `atom`, with the drop's destination.
    virtual void Drop(const std::string& text, WebAtom* atom, IDispatch* destination);
    // A link of the control's own scheme (a drop, or a URL from the host): executed by the atom
    // given or under the drop highlight, else opened as a portal path. False when the toolbar
    // has no definition version or the URL is no such link.
    virtual bool HandleUrl(const char* url, WebAtom* atom, IDispatch* manager);
    // Opens a path of the portal server in the target frame; a path routed through another
    // server goes to the server of the atom whose type path it starts with, or nowhere.
    bool OpenPortalPath(const char* path);
    // Adds USERNAME with the toolbar's user name, encoded as one query value, to a URL: behind
    // "?" when it has no query yet, else behind "&", in front of a "#fragment". Nothing without a
    // user name, nor while the current atom belongs to another server.
    void AppendUserName(std::string& url) const;

    // Starts the background download of an atom's image through the plug-in instance's control;
    // the image comes back to the atom its WATOM_PTR names (or goes to the toolbars as a notice).
    virtual void RequestImageUrl(PluginInstance* plugin, const std::string& url);
    // Draws the image file into the tree view's image list: the index, or -1 (the default image).
    virtual std::int32_t AddAtomImage(const WebAtom& atom, const std::string& file_name);
    // Updates the tree item of the atom (the values above, combined).
    virtual void UpdateAtomItem(const WebAtom& atom, int mask);

    // The tree view's answers; none without one.
    WebAtom* HitTest(int x, int y) const;
    void SelectAtom(WebAtom* atom, int code);
    void SetDropHighlight(WebAtom* atom);
    WebAtom* GetDropHighlight() const;

    // Dragging over the toolbar: what the drop would do (`effect`, 0: nothing) for the atom under
    // the point, by the drop rules of the dragged text's application.
    void DragEnter(const char* text);
    void DragOver(int x, int y, std::uint32_t& effect);
    void DragLeave();
    // Reads a relation file as the toolbar's drop rules: one "KEY ROW" line (CR LF ended) per
    // application, whose row holds a "1" for every line whose data may be dropped on it.
    virtual void LoadDropRules(const std::string& file_name);
    bool IsDropAllowed(std::string source_key, std::string target_key) const;

private:
    // Asks the portal server to carry out a tree command (Button=...) on an atom, with a name.
    void SendAtomButton(const WebAtom& atom, const char* button, const std::string& name);
    void show_windows();
    static std::string sameness_key(const WebAtom& atom);
    void index_tree(const WebAtom& folder);

    std::int16_t active_mode = 0;
    long current_atom = 0;
    std::string user_name;
    std::string definition_url;
    std::string target = "_blank";
    std::string protocol;
    std::string isapi_path;
    std::string server_url;
    std::string location;
    std::uint32_t definition_version = 0;
    std::int32_t view = 0;
    std::int32_t full = 0;
    std::string login_name;
    std::string login_password;
    std::int32_t version_argument = 0;
    bool active = false;
    bool loading = false;
    bool load_failed = false;
    std::string notice_text = ConnectingText;
    AtomTreeView* tree_view = nullptr;    // owned by the toolbar list
    ConnectingNotice* notice = nullptr;   // owned by the toolbar list
    IUnknown* component_object = nullptr; // one reference held
    std::int32_t top_folder_image = -1;
    std::unique_ptr<WebAtom> preferences;
    long drag_start_atom = 0;
    std::string dragged_text;
    bool dragging_text = false;
    // While a rebuild carries state over: the new tree's atoms by what makes atoms the same.
    std::unordered_map<std::string, WebAtom*> same_atoms;
    bool same_atoms_ready = false;
    std::vector<std::string> drop_rows;
    std::map<std::string, std::size_t> drop_keys;
};
