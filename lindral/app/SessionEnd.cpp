#include <app/SessionEnd.h>

#include <shell/PngIcon.h>

#include <com/COleMessageFilter.h>
#include <com/ComApi.h>
#include <platform/Prompt.h>

#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

int signal_pipe[2] = {-1, -1};
bool ending = false;

extern "C" void on_terminate(int)
{
    const int saved = errno;
    const char byte = 1;
    // Async-signal-safe; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(signal_pipe[1], &byte, 1);
    errno = saved;
}

// How often the end looks whether the stack has unwound.
constexpr int unwind_poll_ms = 50;

// Rejects the modal dialogs and closes the menus that keep calls on the stack; each loop ends as
// soon as the calls above it have returned.
void dismiss_modal_windows()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (!window->isVisible() || !window->isModal())
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
    }
}

} // namespace

QIcon ProgramIcon()
{
    // Rendered at these sizes into PNG files compiled in. One icon for all: a top-level window
    // hands every size the icon names to the window manager, and the application's icon and the
    // main frame's would each decode them all again on the first window shown. They are read
    // beside the steps that come before that window. The desktop draws a window's own icon small
    // (title bars, window lists, switchers) and takes the theme's icon that the desktop entry
    // names for its launchers and larger views, so the icon names only the sizes up to 64: Qt
    // converts and sends each named size twice for every top-level window it creates, and the two
    // largest hold nine tenths of the pixels.
    static const QIcon icon =
        PngIconReadAhead(QStringLiteral(":/lindral/lindral-%1.png"),
                         SquarePngFiles({16, 24, 32, 48, 64, 128, 256}), QSize(64, 64));
    return icon;
}

SessionEnd::SessionEnd(std::function<void()> end, std::function<bool()> unwound)
    : end(std::move(end)), unwound(std::move(unwound))
{
    if (signal_pipe[0] < 0 && ::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        signal_pipe[0] = signal_pipe[1] = -1;
        qWarning("No pipe for the termination signal: SIGTERM ends the program at once.");
    }
    if (signal_pipe[0] >= 0) {
        notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            char bytes[16];
            while (::read(signal_pipe[0], bytes, sizeof bytes) > 0) {
            }
            begin_end();
        });
        struct sigaction action = {};
        action.sa_handler = on_terminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
    }
    // The session manager asks the program to save before the session ends; it may let the
    // program end afterwards, or end it itself.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { begin_end(); });
    }
}

SessionEnd::~SessionEnd()
{
    if (signal_pipe[0] >= 0) {
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGTERM, &action, nullptr);
    }
    if (ending) {
        AbandonPrompts(false);
        CoGiveUpWaitsAfter(-1);
    }
    ending = false;
}

bool SessionEnd::Ending()
{
    return ending;
}

void SessionEnd::begin_end()
{
    if (ending)
        return; // a second signal while the first is handled changes nothing
    ending = true;
    AbandonPrompts(true);
    CoGiveUpWaitsAfter(0);
    // A program on the bus that keeps a call of ours waiting (a toolbar's announcement, say)
    // must not hold the end up, nor the calls that the closing windows make.
    CoAbandonHandedInCalls();
    unwinding = new QTimer(this);
    connect(unwinding, &QTimer::timeout, this, [this] { unwind(); });
    unwinding->start(unwind_poll_ms);
    // Looked at first from the loop that serves the next events, not from inside the signal's
    // (or the session manager's) own handling.
    QTimer::singleShot(0, this, [this] { unwind(); });
}

void SessionEnd::unwind()
{
    const bool at_the_bottom = !unwound || unwound();
    if (!at_the_bottom) {
        // Also while `end` runs: a dialog that its work opens is answered as a prompt is.
        dismiss_modal_windows();
        return;
    }
    if (ended)
        return;
    ended = true;
    CoGiveUpWaitsAfter(exit_call_wait_ms);
    if (end)
        end();
}
