/*
 * Counts the locks on the application and calls the installed function when the last one goes
 * without user control.
 */
#include <app/AppLocks.h>

namespace {
long object_count = 0;
bool user_ctrl = true;
} // namespace

void AfxOleLockApp()
{
    ++object_count;
}

void AfxOleUnlockApp()
{
    if (object_count <= 0)
        return;
    // The count falls under user control too; only the call is left out.
    if (--object_count == 0 && !user_ctrl)
        if (const auto& released = all_objects_released().get())
            released();
}

long AfxOleGetObjectCount()
{
    return object_count;
}

void AfxOleSetUserCtrl(bool user_control)
{
    user_ctrl = user_control;
}

Service<std::function<void()>>& all_objects_released()
{
    static Service<std::function<void()>> service;
    return service;
}
