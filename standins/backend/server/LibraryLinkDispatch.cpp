// Library "oabrtlnkdsp": the navigator control's launcher atoms start back-end sessions and
// programs through it.
#include "FunctionTable.h"

// abrtlnkdsp.start.node("<node>...</node>"): the node names the launch kind and the command code.
BackendLibrary linkdsp_library()
{
    return {"oabrtlnkdsp", {{"abrtlnkdsp.start.node", "s", started_outside}}};
}
