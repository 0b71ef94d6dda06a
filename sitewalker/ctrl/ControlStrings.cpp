/*
 * Finds a text by number in the installed table, or in the built-in one while the service holds
 * null.
 */
#include "ControlStrings.h"

const ControlStringTable& ShippedControlStrings()
{
    static const ControlStringTable table{
        {136, "0"},   {137, "255"}, {138, "0"},   {139, "255"}, {140, "255"},
        {141, "255"}, {142, "255"}, {143, "255"}, {144, "255"}, {145, "255"},
    };
    return table;
}

// The function-local static is built on first use and shared by all callers, so an installed table
// applies to later lookups everywhere.
Service<std::shared_ptr<const ControlStringTable>>& control_strings()
{
    static Service<std::shared_ptr<const ControlStringTable>> service;
    return service;
}

bool LoadControlString(int id, std::string& text)
{
    const std::shared_ptr<const ControlStringTable>& installed = control_strings().get();
    const ControlStringTable& table = installed ? *installed : ShippedControlStrings();
    const auto found = table.find(id);
    if (found == table.end())
        return false;
    text = found->second;
    return true;
}
