#include <app/SessionEnd.h>

#include <shell/PngIcon.h>

#include <QGuiApplication>
#include <QIcon>
#include <QSessionManager>
#include <QSocketNotifier>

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

} // namespace

QIcon ProgramIcon()
{
    // Rendered at these sizes into PNG files compiled in; most windows never draw theirs, and
    // decoding every size would cost more than the rest of the window.
    return PngIcon(QStringLiteral(":/lindral/lindral-%1.png"),
                   SquarePngFiles({16, 24, 32, 48, 64, 128, 256}));
}

SessionEnd::SessionEnd(std::function<void()> end) : end(std::move(end))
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
    if (end)
        end();
}
