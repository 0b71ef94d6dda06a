#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <functional>
#include <string>
#include <vector>

// The calls of the server `server` (a unique bus name) and its answers as the bus routes them,
// watched by dbus-monitor: one "call" (an Invoke sent to it) or "answer" (a reply or an error
// from it) each, in the bus's order.
class BusTrace
{
public:
    explicit BusTrace(const std::string& server) : server(QString::fromStdString(server))
    {
        monitor.start(QStringLiteral("dbus-monitor"),
                      {QStringLiteral("--session"), QStringLiteral("--profile"),
                       QStringLiteral("destination='%1'").arg(this->server),
                       QStringLiteral("sender='%1'").arg(this->server)});
    }
    ~BusTrace()
    {
        monitor.kill();
        monitor.waitForFinished();
    }

    // True once the monitor has seen `probe` cross: the messages after it are all seen.
    bool ready(const std::function<void()>& probe)
    {
        if (!monitor.waitForStarted(5000))
            return false;
        bool seen = false;
        for (int i = 0; i < 100 && !seen; ++i) {
            probe();
            seen = !events().empty();
            if (!seen)
                serve(50);
        }
        // The monitor's word on the last probe may still be on its way.
        serve(300);
        skipped = events().size();
        return seen;
    }

    // The events after the probe, once there are `count` of them or 5 s have passed.
    std::vector<std::string> since_ready(std::size_t count)
    {
        for (int i = 0; i < 100 && events().size() < skipped + count; ++i)
            serve(50);
        std::vector<std::string> all = events();
        return std::vector<std::string>(all.begin() + static_cast<long>(skipped), all.end());
    }

private:
    static void serve(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
    }

    std::vector<std::string> events()
    {
        text += monitor.readAllStandardOutput();
        std::vector<std::string> found;
        for (const QByteArray& line : text.split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() >= 8 && fields[0] == "mc" && fields[4] == server.toUtf8() &&
                fields[7] == "Invoke")
                found.emplace_back("call");
            else if (fields.size() >= 5 && (fields[0] == "mr" || fields[0] == "err") &&
                     fields[3] == server.toUtf8())
                found.emplace_back("answer");
        }
        return found;
    }

    const QString server;
    QProcess monitor;
    QByteArray text;
    std::size_t skipped = 0;
};
