/*
 * Runs the server program as a child process and learns its port from what it prints. start() ends
 * any earlier child, launches a new one and waits for its port line; address() and url() then
 * build on that port. stop() ends the child and sets the port back to 0, as does destruction.
 */
#include <standins/PortalStandin.h>

#include <QElapsedTimer>
#include <QProcess>

PortalStandin::PortalStandin() = default;

PortalStandin::~PortalStandin()
{
    stop();
}

bool PortalStandin::start(const std::string& program, const std::string& fixtures,
                          const std::string& routes, const std::string& journal, int port)
{
    stop();
    journal_file = journal;
    QStringList args{QStringLiteral("--fixtures"), QString::fromStdString(fixtures)};
    if (!routes.empty())
        args << QStringLiteral("--routes") << QString::fromStdString(routes);
    if (!journal.empty())
        args << QStringLiteral("--journal") << QString::fromStdString(journal);
    // Without the option the program listens on port 0, which takes a free one.
    if (port > 0)
        args << QStringLiteral("--port") << QString::number(port);
    process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QString::fromStdString(program), args);
    if (!process->waitForStarted(5000))
        return false;
    QElapsedTimer clock;
    clock.start();
    QByteArray said;
    // The line may arrive in pieces, so output gathers until a newline; a child that exits early
    // ends the wait. After a failure the process object stays until stop().
    while (clock.elapsed() < 10000 && process->state() == QProcess::Running) {
        process->waitForReadyRead(100);
        said += process->readAllStandardOutput();
        const qsizetype end = said.indexOf('\n');
        if (end >= 0 && said.startsWith("port ")) {
            // For "port 40123" the newline is at 10, so five characters from 5 give 40123.
            listening_port = said.mid(5, end - 5).trimmed().toInt();
            return listening_port > 0;
        }
    }
    return false;
}

void PortalStandin::stop()
{
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    process.reset();
    listening_port = 0;
}

std::string PortalStandin::address() const
{
    return "127.0.0.1:" + std::to_string(listening_port);
}

std::string PortalStandin::url(const std::string& target) const
{
    return "http://" + address() + target;
}
