// Library "oabrtlindral": the process-model repository (nodes, companies, models, properties,
// help texts, diagrams, icons). Rows and handlers as described in LibraryReadMenu.cpp.
#include "FunctionTable.h"

BackendLibrary pmx_library()
{
    return {"oabrtlindral", {}};
}
