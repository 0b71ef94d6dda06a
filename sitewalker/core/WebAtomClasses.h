#pragma once

#include "WebFolder.h"

// The atom classes the factory makes beside plain atoms and folders. What they do when executed
// comes with the portal's actions; here they carry their rename and drop rules and, for the
// integrate actions, the conversions to and from plain actions.

// Back-end items. No type code makes this class itself.
class WebAtomTevo : public WebAtom
{
public:
    bool CanRename() const override { return false; }
};

// ExternalAction[Tevo] (100) and ExternalData[Tevo] (101). With id 99 the name ends in a
// launch marker, "[click]" (a back-end session) or "[exec ]" (another program), and a command
// code; such an atom under ExternalAction[Tevo]/99 starts it through the back end.
class WebAtomTevoOstra : public WebAtomTevo
{
public:
    bool InitFromRecord(const AtomRecord& record) override;
    bool Execute(const char* url, const char* rest, std::int8_t mode, IDispatch* manager) override;
    // The marker and the command code behind it; empty when the atom launches nothing.
    const std::string& GetLaunchCommand() const { return launch_command; }
    // The back-end call for a launch command; false, and no text, for a command that is no
    // marker and a code of letters, digits, blanks, "_", "." and "-".
    static bool BuildCallText(const std::string& command, std::string& text);

private:
    std::string launch_command;
};

// IntegrateAction (40) and IntegrateData (45): the form plain actions take in integrated mode.
class WebAtomExternal : public WebAtom
{
public:
    bool CanRename() const override { return false; }
    // Always in the background, the answer read as server actions: without a URL the atom's own
    // request, with a routed request's rest the request to the atom's server; with a URL and no
    // rest nothing. Always true.
    bool Execute(const char* url, const char* rest, std::int8_t mode, IDispatch* manager) override;
    // Only from a plain action (code 10); the copy's type path reads IntegrateAction for every
    // Action. False, and nothing changed, for any other source.
    bool CopyFrom(const WebAtom& source) override;
    // Only into a plain action (code 10): `new_atom` copies this one and reads Action for every
    // IntegrateAction in the type path.
    bool ConvertTo(std::int32_t code, WebAtom& new_atom) override;
};

// OLAPView (80) and OLAPData (81).
class WebAtomOLAP : public WebAtom
{
public:
    bool CanRename() const override { return true; }
    std::int32_t GetFatherCreator() const { return father_creator; }
    // Reads the view an OLAPData atom belongs to from a leading FATHER_CREATOR=<number>.
    bool InitFromRecord(const AtomRecord& record) override;
    // Throws the local copy of the view away first; a routed update of a saved view asks the
    // user and carries the update marker.
    bool Execute(const char* url, const char* rest, std::int8_t mode, IDispatch* manager) override;
    // The local copy of view `number` in the temporary folder.
    static std::string ViewFileName(std::uint32_t number);

private:
    std::int32_t father_creator = -1; // the view an OLAPData atom belongs to
};

// QI (24) and Query (25): only queries are renamed.
class WebAtomQI : public WebAtom
{
public:
    bool CanRename() const override { return GetType() != 24; }
    // Every execution carries the next instance number of the process (INSTANCE_GUID).
    bool Execute(const char* url, const char* rest, std::int8_t mode, IDispatch* manager) override;
};

// AtomX (50) and FolderX (55), served by a component beside the control.
#include "WebAtomX.h"
