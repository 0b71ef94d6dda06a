// Library "oqzstpextstart": starting back-end sessions.
#include "FunctionTable.h"

namespace {

// tdnp.start.session("<session>",<mode>,"<arguments>"): a session window of its own in the back
// end; here the journal is its only trace.
void start_session(BackendCall& call)
{
    call.return_value = "0";
}

} // namespace

BackendLibrary session_library()
{
    return {"oqzstpextstart", {{"tdnp.start.session", "sns", start_session}}};
}
