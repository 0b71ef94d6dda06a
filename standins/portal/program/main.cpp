// lindral-standin-portal: takes the place of the portal server for the navigator control's
// tests and the demo (see <standins/PortalStandin.h> for its command line, routes and journal).
#include "PortalServer.h"

#include <QCoreApplication>
#include <QTimer>

#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString fixtures, routes;
    std::string journal;
    quint16 port = 0;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--fixtures"))
            fixtures = args[++i];
        else if (args[i] == QLatin1String("--routes"))
            routes = args[++i];
        else if (args[i] == QLatin1String("--journal"))
            journal = args[++i].toStdString();
        else if (args[i] == QLatin1String("--port"))
            port = static_cast<quint16>(args[++i].toUInt());
    }
    if (fixtures.isEmpty()) {
        std::fprintf(stderr, "lindral-standin-portal: --fixtures names no folder\n");
        return 2;
    }
    PortalServer server(fixtures, routes, journal);
    if (!server.listen(port)) {
        std::fprintf(stderr, "lindral-standin-portal: cannot listen on 127.0.0.1:%u\n", port);
        return 3;
    }
    std::printf("port %u\n", server.port());
    std::fflush(stdout);
    // A demo script starts it beside the program it then becomes: once that ends, so does this.
    const pid_t parent = ::getppid();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [parent] {
        if (::getppid() != parent)
            QCoreApplication::quit();
    });
    watch.start(500);
    return app.exec();
}
