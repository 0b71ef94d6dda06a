#pragma once

#include <model/bus/NonCopyable.h>
#include <model/bus/sPublisher.h>

#include <platform/Service.h>

// What shows the application's wait cursor; the shell registers the one for the screen. The
// cursor shows while more wait_cursor_on than wait_cursor_off calls were made.
class WaitCursorTarget
{
public:
    virtual ~WaitCursorTarget() = default;
    virtual void wait_cursor_on() = 0;
    virtual void wait_cursor_off() = 0;
};

// A scoped busy indicator: while at least one lives, the application shows its wait cursor and
// IsBusy() is true; when the last one ends, the message pane returns to "Ready". Texts put into
// the status panes meanwhile stay until then. Made on the stack by UI-thread code only.
class cWaitCursor : public sPublisher, NonCopyable
{
public:
    cWaitCursor();
    ~cWaitCursor() override;

    // True while any wait cursor lives. Windows that set their own cursor leave the wait cursor
    // in place while it is true.
    static bool IsBusy();

    // What shows the cursor (not owned; null for none). A wait cursor alive at a change ends on
    // the new target, which must take an unmatched off calmly.
    static Service<WaitCursorTarget*>& cursor_target();
};
