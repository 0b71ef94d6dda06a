#pragma once

#include "WebFolder.h"

#include <cstdint>
#include <string>

struct ToolbarCreationRecord;

// One toolbar: the top of one tree of atoms. This is the part its atoms rely on; the tree
// control, the downloads and the image list come in through the virtual hooks, which do nothing
// until a toolbar with a window overrides them.
class WebToolBar : public WebTopFolder
{
public:
    // What UpdateAtomItem does to the atom's tree item.
    static constexpr int UpdateImage = 1;
    static constexpr int DeleteItem = 2;
    static constexpr int RepointItem = 4;

    // Builds the tree from atoms in definition order and takes them over: every top folder becomes
    // a child of the toolbar and the folder the atoms after it attach to; atoms before the first
    // top folder attach to the toolbar itself.
    void AttachAtoms(const std::vector<WebAtom*>& atoms);

    // The mode, and the atoms of the tree follow it; the current atom is forgotten.
    void SetActiveMode(std::int16_t mode);
    std::int16_t GetActiveMode() const { return active_mode; }

    // The atom the user last worked with, held by its number so that a deleted atom is never
    // reached through it and a converted one is reached as its replacement.
    void SetCurrentAtom(const WebAtom* atom) { current_atom = atom ? atom->GetNumber() : 0; }
    WebAtom* GetCurrentAtom() const
    {
        return current_atom ? WebAtom::FromNumber(current_atom) : nullptr;
    }

    // Takes the record's texts, colours and version argument.
    void InitFromCreationRecord(const ToolbarCreationRecord& record);

    void SetDefinitionUrl(std::string url) { definition_url = std::move(url); }
    const std::string& GetDefinitionUrl() const { return definition_url; }
    // Reads a relation file as the toolbar's drop rules.
    virtual void LoadDropRules(const std::string&) {}

    void SetUserName(std::string name) { user_name = std::move(name); }
    const std::string& GetUserName() const { return user_name; }
    const std::string& GetTarget() const { return target; }
    const std::string& GetProtocolName() const { return protocol; }
    const std::string& GetIsapiPath() const { return isapi_path; }
    std::int32_t GetVersionArgument() const { return version_argument; }
    // Where the toolbar's requests go: the "#URL" of its definition.
    void SetServerUrl(std::string url) { server_url = std::move(url); }
    const std::string& GetServerUrl() const { return server_url; }
    // The login that the toolbar's server URLs carry as credentials.
    void SetCredentials(std::string name, std::string password)
    {
        login_name = std::move(name);
        login_password = std::move(password);
    }
    const std::string& GetLoginName() const { return login_name; }
    const std::string& GetLoginPassword() const { return login_password; }
    // While loading the toolbar shows its connecting dialog in place of its tree.
    void SetLoading(bool on) { loading = on; }
    bool IsLoading() const { return loading; }
    // Hands a dropped text to the server for `atom`, with the drop's destination; nothing is
    // sent until the toolbar can send requests.
    virtual void Drop(const std::string&, WebAtom*, IDispatch*) {}
    // Adds USERNAME with the toolbar's user name (percent-encoded) to a URL: behind "?" when it
    // has no query yet, else behind "&". Nothing without a user name.
    void AppendUserName(std::string& url) const;

    // Starts the background download of an atom's image.
    virtual void RequestImageUrl(PluginInstance*, const std::string&) {}
    // Draws the image file into the toolbar's image list: the index, or -1 (the default image).
    virtual std::int32_t AddAtomImage(const WebAtom&, const std::string&) { return -1; }
    // Updates the tree item of the atom (the values above, combined).
    virtual void UpdateAtomItem(const WebAtom&, int) {}

private:
    std::int16_t active_mode = 0;
    long current_atom = 0;
    std::string user_name;
    std::string definition_url;
    std::string target;
    std::string protocol;
    std::string isapi_path;
    std::string server_url;
    std::string login_name;
    std::string login_password;
    std::int32_t version_argument = 0;
    bool loading = false;
};
