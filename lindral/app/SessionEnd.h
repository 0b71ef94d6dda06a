#pragma once

#include <QIcon>
#include <QObject>

#include <functional>

class QSocketNotifier;

// The program's own icon (the desktop entry's "lindral"), for the main window and every child
// frame.
QIcon ProgramIcon();

// The end of the user's session as the desktop announces it: SIGTERM (sent at logout, or by
// whoever stops the program) and the session manager's request to save. Either runs `end` on the
// event loop, never inside the signal handler: the handler only writes a byte into a pipe that a
// socket notifier watches. While the session ends, documents are saved without asking, since
// nobody is left to answer.
class SessionEnd : public QObject
{
public:
    explicit SessionEnd(std::function<void()> end);
    ~SessionEnd() override;
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

    // True from the session's end on, for the rest of the run.
    static bool Ending();

private:
    void begin_end();

    std::function<void()> end;
    QSocketNotifier* notifier = nullptr;
};
