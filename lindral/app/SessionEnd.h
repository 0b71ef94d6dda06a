#pragma once

#include <QIcon>
#include <QObject>

#include <functional>

class QSocketNotifier;
class QTimer;

// The program's own icon (the desktop entry's "lindral"), for the main window and every child
// frame.
QIcon ProgramIcon();

// The end of the user's session as the desktop announces it: SIGTERM (sent at logout, or by
// whoever stops the program) and the session manager's request to save. Either runs `end` on the
// event loop, never inside the signal handler: the handler only writes a byte into a pipe that a
// socket notifier watches. While the session ends, documents are saved without asking, since
// nobody is left to answer.
//
// The end may come while calls are on the stack: a modal dialog, a prompt, an outgoing call
// waiting for its server, a call the program serves waiting on the back end. Ending there would
// free what those calls still use, so `end` runs only once `unwound` answers true (the program is
// back in its outermost loop); until then every prompt answers at once, modal dialogs are
// rejected and outgoing calls give up their waits, so that the stack unwinds within moments.
// The calls that `end` makes itself (saving, disconnecting) still wait, though only a second for
// each answer, since a server that holds its calls must not hold the session's end.
class SessionEnd : public QObject
{
public:
    SessionEnd(std::function<void()> end, std::function<bool()> unwound);
    ~SessionEnd() override;
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

    // True from the session's end on, for the rest of the run.
    static bool Ending();

    // How long each outgoing call that `end` makes may wait for its answer.
    static constexpr int exit_call_wait_ms = 1000;

private:
    void begin_end();
    void unwind();

    std::function<void()> end;
    std::function<bool()> unwound;
    QSocketNotifier* notifier = nullptr;
    QTimer* unwinding = nullptr;
    bool ended = false;
};
