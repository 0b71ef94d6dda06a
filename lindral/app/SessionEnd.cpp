#include <app/SessionEnd.h>

#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QSessionManager>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <iterator>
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

namespace {

// The program's icon, rendered at these sizes into PNG files compiled in (":/lindral/lindral-<size>.png").
constexpr int icon_sizes[] = {16, 24, 32, 48, 64, 128, 256};

// The program's icon as Qt's own icon of all the sizes would show it, but with each size read
// only when it is first asked for: most windows never draw theirs, and decoding every size
// would cost more than the rest of the window. Read as PNG outright, since a file named to
// QIcon is first offered to every image format plug-in.
class ProgramIconEngine final : public QIconEngine
{
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded_for(size).pixmap(size, mode, state);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        loaded_for(rect.size()).paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return loaded_for(size).actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int side : icon_sizes)
            sizes.append(QSize(side, side));
        return sizes;
    }

    QIconEngine* clone() const override { return new ProgramIconEngine(*this); }

    QString key() const override { return QStringLiteral("lindral-program-icon"); }

private:
    // The icon holding the size Qt's icon would pick for `size` (the smallest that covers it,
    // else the largest), read now if it was not read before.
    const QIcon& loaded_for(const QSize& size)
    {
        int pick = icon_sizes[std::size(icon_sizes) - 1];
        for (const int side : icon_sizes) {
            if (side >= size.width() && side >= size.height()) {
                pick = side;
                break;
            }
        }
        if (!(read_sizes & (1u << pick_index(pick)))) {
            read_sizes |= 1u << pick_index(pick);
            QImageReader reader(QStringLiteral(":/lindral/lindral-%1.png").arg(pick), "png");
            reader.setAutoDetectImageFormat(false);
            icon.addPixmap(QPixmap::fromImage(reader.read()));
        }
        return icon;
    }

    static unsigned pick_index(int side)
    {
        return unsigned(std::find(std::begin(icon_sizes), std::end(icon_sizes), side) -
                        std::begin(icon_sizes));
    }

    QIcon icon;              // the sizes read so far
    unsigned read_sizes = 0; // bit i: icon_sizes[i] was read
};

} // namespace

QIcon ProgramIcon()
{
    return QIcon(new ProgramIconEngine);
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
