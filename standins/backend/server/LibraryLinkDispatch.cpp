// Library "oabrtlnkdsp": the navigator control's launcher atoms start back-end sessions and
// programs through it.
#include "FunctionTable.h"

namespace {

// abrtlnkdsp.start.node("<node>...</node>"): the node names the launch kind and the command code;
// what the back end then starts is outside the system, so the journal is its only trace.
void start_node(BackendCall& call)
{
    call.return_value = "0";
}

} // namespace

BackendLibrary linkdsp_library()
{
    return {"oabrtlnkdsp", {{"abrtlnkdsp.start.node", "s", start_node}}};
}
