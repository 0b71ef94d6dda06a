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

// ExternalAction[Tevo] (100) and ExternalData[Tevo] (101).
class WebAtomTevoOstra : public WebAtomTevo
{
};

// IntegrateAction (40) and IntegrateData (45): the form plain actions take in integrated mode.
class WebAtomExternal : public WebAtom
{
public:
    bool CanRename() const override { return false; }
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

private:
    std::int32_t father_creator = -1; // the view an OLAPData atom belongs to
};

// QI (24) and Query (25): only queries are renamed.
class WebAtomQI : public WebAtom
{
public:
    bool CanRename() const override { return GetType() != 24; }
};

// AtomX (50) and FolderX (55), served by a component beside the control.
#include "WebAtomX.h"
