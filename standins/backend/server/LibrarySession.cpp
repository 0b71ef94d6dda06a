// Library "oqzstpextstart": starting back-end sessions.
#include "FunctionTable.h"

// tdnp.start.session("<session>",<mode>,"<arguments>"): a session window of its own in the back
// end.
BackendLibrary session_library()
{
    return {"oqzstpextstart", {{"tdnp.start.session", "sns", started_outside}}};
}
