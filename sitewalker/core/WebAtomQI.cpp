#include "WebAtomClasses.h"

namespace {

// Shared by every query atom of the process; the server tells executions apart by it.
std::uint32_t next_instance = 1;

} // namespace

bool WebAtomQI::Execute(const char* url, const char* rest, std::int8_t mode, IDispatch* manager)
{
    SetExtraQuery(("INSTANCE_GUID=" + std::to_string(next_instance++)).c_str());
    return WebAtom::Execute(url, rest, mode, manager);
}
