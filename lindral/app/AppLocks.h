#pragma once

#include <platform/Service.h>

#include <functional>

// The application's count of the objects that keep it alive for its automation clients (each
// open workplace document holds one). A program started for a client alone (no user control)
// ends when the count falls back to zero: the last released lock calls all_objects_released().
// UI thread only.
void AfxOleLockApp();
// Gives back one lock; nothing when none is held.
void AfxOleUnlockApp();
long AfxOleGetObjectCount();
// Whether the user controls the program (started by the user, not only for a client).
void AfxOleSetUserCtrl(bool user_control);
// Called when the last lock goes while the user does not control the program; the application
// installs the end of the run.
Service<std::function<void()>>& all_objects_released();
