/*
 * Starts a class's local server before its first creation, so that the creation waits for a launch
 * already under way. CoStartLocalServer puts the child on the list of started_ahead unclaimed,
 * await_server_started_ahead claims it and waits for its registration, and CoEndUnusedLocalServers
 * terminates those still unclaimed. Every use of a child's pid for waiting or signalling goes
 * through collected first, whose ended flag keeps a reaped pid from being used again. Records are
 * shared, so a notifier can still collect a child that has left the list.
 */
#include "ServerStart.h"

#include "ComBus.h"
#include "ComRuntime.h"

#include <com/ComApi.h>
#include <com/ServerStart.h>

#include <platform/RegKey.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingReply>
#include <QElapsedTimer>
#include <QSocketNotifier>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A server started ahead of its class's first creation. `ended` is set once it has been
// collected; `claimed` once a creation waits for it or has used it.
struct StartedServer
{
    CLSID clsid;
    // Kept to compare with the command line of the later creation; a server started with another
    // one is ended.
    std::string command;
    pid_t pid = 0;
    // Started just before the spawn and handed to await_registration, so that the wait can count
    // from the launch.
    QElapsedTimer clock;
    bool claimed = false;
    bool ended = false;
};

std::vector<std::shared_ptr<StartedServer>>& started_ahead()
{
    static std::vector<std::shared_ptr<StartedServer>> servers;
    return servers;
}

bool collected(StartedServer& server)
{
    // Once a child is collected the kernel may give its pid to another process, so it must not be
    // asked about again.
    if (server.ended)
        return true;
    int status = 0;
    const pid_t answer = ::waitpid(server.pid, &status, WNOHANG);
    // An answer of 0 means still running. ECHILD means there is no such child left to collect,
    // which counts as ended, or the record would never be dropped.
    server.ended = answer == server.pid || (answer < 0 && errno == ECHILD);
    return server.ended;
}

void forget_ended()
{
    std::erase_if(started_ahead(),
                  [](const std::shared_ptr<StartedServer>& server) { return collected(*server); });
}

// The class's registered local server command line; empty when it has none.
std::string local_server_command(const CLSID& clsid)
{
    RegKey key;
    std::string command;
    if (key.Open(HKEY_CLASSES_ROOT, "CLSID\\" + StringFromCLSID(clsid) + "\\LocalServer32") !=
            ERROR_SUCCESS ||
        key.QueryString("", command) != ERROR_SUCCESS)
        command.clear();
    return command;
}

// Collects the server as soon as the kernel tells that it ended.
void collect_when_ended(const std::shared_ptr<StartedServer>& server)
{
    // A pidfd becomes readable when its process ends. If none can be had, the child is collected
    // later by another call of collected, such as from forget_ended.
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, server->pid, 0));
    if (handle < 0)
        return;
    auto* notifier =
        new QSocketNotifier(handle, QSocketNotifier::Read, QCoreApplication::instance());
    // The captured pointer keeps the record alive after the list has dropped it.
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, server] {
        static_cast<void>(collected(*server));
        // The handle stays readable, so the notifier would fire again before the deferred
        // deletion.
        notifier->setEnabled(false);
        notifier->deleteLater();
    });
    // The handle is closed at destroyed, which is emitted after the notifier has stopped watching
    // it.
    QObject::connect(notifier, &QObject::destroyed, [handle] { ::close(handle); });
}

// A child not yet collected still holds its pid, even if it has just ended, so the signal cannot
// reach another process.
void end_server(StartedServer& server, int signal)
{
    if (!collected(server))
        static_cast<void>(::kill(server.pid, signal));
}

} // namespace

// S_OK means a process was started, S_FALSE that none was needed or possible here.
HRESULT CoStartLocalServer(const CLSID& clsid)
{
    ComRuntime* rt = ComRuntime::current();
    if (!rt)
        return CO_E_NOTINITIALIZED;
    ComBus* bus = rt->bus();
    const std::string command = local_server_command(clsid);
    if (!bus || !bus->connected() || command.empty())
        return S_FALSE;
    // A command line that failed before is not tried again; a changed registration gets a new
    // attempt.
    const auto failed = rt->failed_activations.find(clsid);
    if (failed != rt->failed_activations.end() && failed->second == command)
        return S_FALSE;
    // Comes before the search, or a server that has already ended would block a new start.
    forget_ended();
    for (const auto& server : started_ahead())
        if (!server->claimed && server->clsid == clsid)
            return S_FALSE;
    // A process that serves the class already, or runs as its running object, is used instead.
    // Both names are asked before either answer is awaited: one trip to the bus, not two.
    QDBusConnectionInterface* names = bus->bus_connection().interface();
    std::vector<QDBusPendingReply<bool>> owners;
    for (const std::string& name : {ClassBusName(clsid), ActiveBusName(clsid)})
        owners.emplace_back(
            names->asyncCall(QStringLiteral("NameHasOwner"), QString::fromStdString(name)));
    for (QDBusPendingReply<bool>& owned : owners) {
        owned.waitForFinished();
        // An answer that failed counts as owned: without knowing, no second server is started.
        if (!owned.isValid() || owned.value())
            return S_FALSE;
    }
    auto server = std::make_shared<StartedServer>();
    server->clsid = clsid;
    server->command = command;
    server->clock.start();
    server->pid = [&]() -> pid_t {
        std::vector<std::string> words = SplitCommandLine(command);
        // Covers a command of blanks alone and one such as "", whose program name is empty.
        return words.empty() || words.front().empty() ? 0 : com_detail::spawn_embedded(words);
    }();
    if (!server->pid)
        return CO_E_SERVER_EXEC_FAILURE;
    started_ahead().push_back(server);
    collect_when_ended(server);
    return S_OK;
}

void CoEndUnusedLocalServers()
{
    // Claimed servers are left running, since a creation waits for them or has used them.
    for (const auto& server : started_ahead())
        if (!server->claimed)
            end_server(*server, SIGTERM);
    std::erase_if(started_ahead(),
                  [](const std::shared_ptr<StartedServer>& server) { return !server->claimed; });
}

bool com_detail::await_server_started_ahead(ComBus& bus, const CLSID& clsid,
                                            const std::string& command, HRESULT& result)
{
    std::shared_ptr<StartedServer> server;
    for (const auto& candidate : started_ahead()) {
        if (candidate->claimed || !(candidate->clsid == clsid))
            continue;
        if (candidate->command == command)
            server = candidate;
        else
            end_server(*candidate, SIGTERM);
    }
    std::erase_if(started_ahead(), [&](const std::shared_ptr<StartedServer>& other) {
        return other != server && !other->claimed && other->clsid == clsid;
    });
    if (!server)
        return false;
    // Set before the wait, which serves incoming calls: a nested creation could otherwise take the
    // same server, or CoEndUnusedLocalServers end it.
    server->claimed = true;

    result = bus.await_registration(clsid, server->pid, server->clock,
                                    [&server] { return collected(*server); });
    // A server that did not register in time is of no use to anyone and would run on unseen.
    if (FAILED(result))
        end_server(*server, SIGKILL);
    return true;
}

pid_t com_detail::spawn_embedded(std::vector<std::string> words)
{
    // Added before the pointers are taken, since growing the vector could move the strings.
    words.emplace_back("-Embedding");
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0)
        return 0;
    sigset_t mask;
    // A new program inherits the blocked signals and the ignored ones. The empty mask unblocks
    // them all, and the full set below returns each to its default.
    sigemptyset(&mask);
    static_cast<void>(::posix_spawnattr_setsigmask(&attributes, &mask));
    sigfillset(&mask);
    static_cast<void>(::posix_spawnattr_setsigdefault(&attributes, &mask));
    static_cast<void>(::posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, and looks up a name without a slash in PATH.
    const int failed =
        ::posix_spawnp(&pid, argv.front(), nullptr, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    return failed ? 0 : pid;
}
