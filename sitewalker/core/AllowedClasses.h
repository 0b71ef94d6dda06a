#pragma once

#include <com/Guid.h>

#include <string_view>
#include <vector>

// The classes the portal's blocks and component atoms may reach on this machine. A block names
// a class by its id and the control would otherwise create, run and log into whatever it names;
// only the program's linking server, the portal's administration component and the classes the
// installation lists are reached. The list is the machine's: a user cannot widen it.
class AllowedClasses
{
public:
    // The program's Weft linking server.
    static constexpr CLSID weft_class = make_guid("94A37A53-B527-11D2-B913-00105AAFE402");
    // The component that component atoms call when their parameters name none.
    static constexpr CLSID default_component_class =
        make_guid("F00E7FF0-0D06-11D3-A2DB-00104B060FFB");
    // Below HKEY_LOCAL_MACHINE: every value name of this key that is a class id (with or
    // without braces) allows that class; the values' data are not read.
    static constexpr std::string_view registry_key =
        "SOFTWARE\\Tevo\\Lindral\\Sitewalker\\AllowedClasses";

    // The two fixed classes, then those of the registry key, read afresh on every call.
    static std::vector<CLSID> List();
    static bool IsAllowed(const CLSID& clsid);
    // Reads a class id written with braces, as the registry writes them, or without, as the
    // portal's older blocks do; false, and GUID_NULL, for anything else.
    static bool FromText(std::string_view text, CLSID& clsid);
};
