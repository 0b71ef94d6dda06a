#pragma once

#include <model/status/cWaitCursor.h>

// The application's wait cursor on the screen: Qt's wait cursor as the application's override
// cursor, one level for each wait cursor open. While an instance lives, wait cursors of the
// model show through it; the start-up makes one for the whole run. Needs the QApplication.
class AppWaitCursor final : public WaitCursorTarget
{
public:
    // Becomes the target of cWaitCursor.
    AppWaitCursor();
    // Takes back the levels still set, so no wait cursor outlives it, and leaves cWaitCursor
    // without a target.
    ~AppWaitCursor() override;

    AppWaitCursor(const AppWaitCursor&) = delete;
    AppWaitCursor& operator=(const AppWaitCursor&) = delete;

    void wait_cursor_on() override;
    // An off without a matching on (a wait cursor begun before this instance) changes nothing.
    void wait_cursor_off() override;

private:
    int levels = 0; // override cursors set here and not yet restored
};
