#pragma once

#include "WebFolder.h"
#include "WebNotifyMethod.h"

#include <memory>
#include <string>

// What a component atom or folder hands to the component beside the control: its parameters
// without their GUID and MNAME items, the component's class and the method to call, and the
// parameters a menu command prepared for the next call.
class ComponentCall
{
public:
    static constexpr const char* default_class_id = "F00E7FF0-0D06-11D3-A2DB-00104B060FFB";
    static constexpr const char* default_method = "ZLPortalAdminMsgProc";

    ComponentCall();

    // Takes the atom's parameters apart (GUID, MNAME and what remains).
    void Init(const std::string& parameters);
    // The text of the next call: the prepared parameters once, else the component parameters.
    std::string TakeText();
    // Calls the method on the running component with `text`; true when the component was
    // running, allowed and reached.
    bool Call(const std::string& text);
    // The component parameters without RSRC_MENU, prepared for the next call.
    std::string& Prepare();

    const std::string& GetComponentParameters() const { return component_parameters; }
    const std::string& GetClassId() const { return class_id; }
    const std::string& GetMethodName() const { return method_name; }

private:
    std::unique_ptr<WebNotifyMethodX> notify_method;
    std::string component_parameters;
    std::string class_id;
    std::string method_name;
    std::string pending_parameters;
};

// An atom class served by a component: the component takes the atom's parameters apart when the
// record fills them.
template <class Atom> class ServedByComponent : public Atom
{
public:
    bool InitFromRecord(const AtomRecord& record) override
    {
        const bool filled = Atom::InitFromRecord(record);
        component.Init(record.parameters);
        return filled;
    }

    const ComponentCall& GetComponentCall() const { return component; }

protected:
    ComponentCall component;
};

// AtomX (50): served by a component beside the control (through its method by name); only
// when the component cannot be reached does it open its server URL, the text as its query.
class WebAtomX : public ServedByComponent<WebAtom>
{
public:
    bool CanRename() const override { return false; }
    bool Execute(const char* url, const char* rest, std::int8_t mode, IDispatch* manager) override;
    // The item commands prepare the next call and run it; any other command leaves it prepared
    // for the next click.
    void OnMenuCommand(int command_id) override;
};

// FolderX (55): a folder served by a component; nothing is dropped on it. While the portal's
// editor is on (PORTAL_EDITOR=YES) a click opens the folder as a folder; a right click's
// command (PORTAL_EDITOR=RCLICK) goes to the component once and turns the editor on.
class WebFolderX : public ServedByComponent<WebFolder>
{
public:
    bool AcceptsDrop() const override { return false; }
    // The atom menu, not the folder menu.
    bool BuildContextMenu(AtomMenu& menu) const override { return WebAtom::BuildContextMenu(menu); }
    bool Execute(const char* url, const char* rest, std::int8_t mode, IDispatch* manager) override;
    // Every command runs the folder; the channel and item commands prepare what it sends.
    void OnMenuCommand(int command_id) override;
};
