/*
 * Decides whether a class id may be reached by building the full list for each question and
 * searching it, so a registry change counts from the next call.
 */
#include "AllowedClasses.h"

#include <platform/RegKey.h>

#include <algorithm>

std::vector<CLSID> AllowedClasses::List()
{
    std::vector<CLSID> ids{weft_class, default_component_class};
    RegKey key;
    // A missing or unreadable key leaves just the two fixed classes.
    if (key.Open(HKEY_LOCAL_MACHINE, registry_key) != ERROR_SUCCESS)
        return ids;
    std::string name;
    RegValue value;
    for (std::uint32_t i = 0; key.EnumValue(i, name, value) == ERROR_SUCCESS; ++i) {
        CLSID clsid;
        // Value names that are no class id are skipped.
        if (FromText(name, clsid))
            ids.push_back(clsid);
    }
    return ids;
}

bool AllowedClasses::IsAllowed(const CLSID& clsid)
{
    const std::vector<CLSID> ids = List();
    return std::find(ids.begin(), ids.end(), clsid) != ids.end();
}

bool AllowedClasses::FromText(std::string_view text, CLSID& clsid)
{
    // The first character picks the parser, since each takes one form only.
    if (!text.empty() && text.front() == '{')
        return SUCCEEDED(CLSIDFromString(text, clsid));
    return UuidFromString(text, clsid) == RPC_S_OK;
}
