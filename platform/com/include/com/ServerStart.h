#pragma once

#include <com/Guid.h>
#include <com/HResult.h>

// Starting a class's local server ahead of the class's first creation, for a program that knows
// early which server it will need and has other work to do while the server comes up.
//
// CoStartLocalServer starts the class's registered local server as a creation would (its
// command line, without a shell, with "-Embedding" appended) and does not wait for it. Nothing is
// started when the class has no local server registered, when a process already owns the class's
// bus name or holds its running object, when its command line failed to come up before (until
// CoRetryActivation), or when a server started so for the class is still unused. The first creation
// of the class that finds it not yet served then waits for that server, within the activation
// time-out counted from its start, instead of starting another; a server that ends or does not
// register in time fails that creation as a failed activation does. S_OK when a server was started,
// S_FALSE when none was needed, CO_E_NOTINITIALIZED without a runtime, CO_E_SERVER_EXEC_FAILURE
// when the program could not be run.
[[nodiscard]] HRESULT CoStartLocalServer(const CLSID& clsid);

// Ends the servers that CoStartLocalServer started and that no creation has used.
void CoEndUnusedLocalServers();
