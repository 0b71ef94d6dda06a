/*
 * Counts the living cursors in one file-wide number, raised by the constructor and lowered by the
 * destructor, which also pass an on or off to the registered target.
 */
#include <model/status/cWaitCursor.h>

#include <model/status/StatusPanes.h>
#include <model/text/StringIds.h>

namespace {
int busy_count = 0;
} // namespace

cWaitCursor::cWaitCursor()
{
    ++busy_count;
    if (WaitCursorTarget* target = cursor_target().get())
        target->wait_cursor_on();
}

cWaitCursor::~cWaitCursor()
{
    --busy_count;
    if (WaitCursorTarget* target = cursor_target().get())
        target->wait_cursor_off();
    // With two alive, ending one leaves 1 and the message pane untouched.
    if (busy_count < 1)
        SetStatusPaneTextId(status_pane::message, string_ids::Ready);
}

bool cWaitCursor::IsBusy()
{
    return busy_count > 0;
}

Service<WaitCursorTarget*>& cWaitCursor::cursor_target()
{
    static Service<WaitCursorTarget*> target;
    return target;
}
