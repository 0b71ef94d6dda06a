/*
 * Passes a request to open a document from one process to another over the session bus. The
 * receiving side claims a bus name, accepts Open calls from processes of one user, replies at once
 * and queues each request; the event loop later hands the queue to the handler that serve()
 * installs. Requests that arrive before serve() wait in the queue, so the name can be claimed
 * before the program is ready to open anything. The sending side makes one blocking call on a
 * connection of its own and turns the reply or the error name into a result.
 */
#include <com/ShellOpen.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <deque>
#include <utility>

namespace {

const QString shell_path = QStringLiteral("/org/lindral/shell");
const QString shell_interface = QStringLiteral("org.lindral.Shell");
const QString refused_error = QStringLiteral("org.lindral.Shell.Error.Refused");

// Shared by both sides, because connectToBus with a name already in use returns the existing
// connection, and disconnecting one user would then cut off the other. A server made first and a
// hand-over after it get lindral-shell-server-1 and lindral-shell-client-2.
std::atomic<unsigned> connections{0};

QString connection_name(const char* use)
{
    return QStringLiteral("lindral-shell-%1-%2").arg(QLatin1String(use)).arg(++connections);
}

} // namespace

struct ShellOpenServer::Serving final : QDBusVirtualObject
{
    struct Request
    {
        std::string path;
        std::string startup_id;
    };

    Serving(std::string name, uid_t user)
        : name(std::move(name)), user(user), bus_name(connection_name("server")),
          connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, bus_name))
    {
    }

    ~Serving() override
    {
        // The connection keeps a plain pointer to this object, so the object has to come off the
        // bus before it is destroyed.
        if (registered)
            connection.unregisterObject(shell_path, QDBusConnection::UnregisterTree);
        // Leaving the bus gives the name back.
        QDBusConnection::disconnectFromBus(bus_name);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        // False leaves the message to Qt. A call that names no interface ends here too.
        if (message.type() != QDBusMessage::MethodCallMessage ||
            message.interface() != shell_interface)
            return false;
        if (message.member() != QLatin1String("Open")) {
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), QString()));
            return true;
        }
        const QList<QVariant> args = message.arguments();
        // The types are checked before toString() is used, since a QVariant would convert a number
        // to text without complaint.
        if (args.size() != 2 || args[0].metaType() != QMetaType::fromType<QString>() ||
            args[1].metaType() != QMetaType::fromType<QString>()) {
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), QString()));
            return true;
        }
        // The session bus is the user's, but its policy may let others in (root always may
        // connect): only a process of the user this program runs for may hand it a document.
        const QDBusReply<uint> caller = connection.interface()->serviceUid(message.service());
        // The user id comes from the bus itself, not from anything the caller wrote in the
        // message. A failed lookup, for instance because the caller has already left the bus, is
        // refused as well.
        if (!caller.isValid() || caller.value() != user) {
            qWarning("lindral: a document handed over by a process of another user (%s) is "
                     "refused",
                     qPrintable(message.service()));
            connection.send(message.createErrorReply(refused_error, QString()));
            return true;
        }
        // The reply means queued, not opened: the caller blocks with a timeout, which a handler
        // that shows windows could outlast.
        connection.send(message.createReply());
        pending.push_back({args[0].toString().toStdString(), args[1].toString().toStdString()});
        deliver_soon();
        return true;
    }

    // From the event loop, not inside the bus's dispatch: the handler may open windows and
    // wait.
    void deliver_soon()
    {
        // Without a handler the requests stay queued until serve() calls this again. At most one
        // delivery is posted at a time; requests that come in before it runs are taken by its
        // loop.
        if (!open || pending.empty() || delivering)
            return;
        delivering = true;
        QMetaObject::invokeMethod(
            &context,
            [this] {
                // Cleared before the loop, so that a request arriving while the handler runs an
                // event loop of its own can post a new delivery rather than wait for the handler
                // to return.
                delivering = false;
                while (open && !pending.empty()) {
                    // Taken off the queue before the handler runs, so that a nested delivery does
                    // not open the same request twice.
                    Request request = std::move(pending.front());
                    pending.pop_front();
                    open(request.path, request.startup_id);
                }
            },
            Qt::QueuedConnection);
    }

    std::string name;
    uid_t user;
    // Must stay declared before connection, whose initializer reads it.
    QString bus_name;
    QDBusConnection connection;
    QObject context; // the deliveries' receiver: they end with the server
    // Kept apart from owned, so that claim() can be repeated after losing the name without
    // registering the object a second time.
    bool registered = false;
    bool owned = false;
    bool delivering = false;
    Handler open;
    std::deque<Request> pending;
};

ShellOpenServer::ShellOpenServer(std::string name, uid_t user)
    : serving(std::make_unique<Serving>(std::move(name), user))
{
}

ShellOpenServer::~ShellOpenServer() = default;

bool ShellOpenServer::reachable() const
{
    return serving->connection.isConnected();
}

bool ShellOpenServer::claim()
{
    Serving& s = *serving;
    if (s.owned)
        return true;
    if (!s.connection.isConnected())
        return false;
    // The object first, so that a call arriving right after the name is taken finds it.
    if (!s.registered)
        s.registered = s.connection.registerVirtualObject(shell_path, &s);
    if (!s.registered)
        return false;
    // DontQueueService makes the request fail at once when another process holds the name, instead
    // of lining up for it; DontAllowReplacement keeps a later process from taking it over.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        s.connection.interface()->registerService(QString::fromStdString(s.name),
                                                  QDBusConnectionInterface::DontQueueService,
                                                  QDBusConnectionInterface::DontAllowReplacement);
    s.owned = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    return s.owned;
}

void ShellOpenServer::serve(Handler open)
{
    // Requests queued so far are still delivered through the event loop, so the handler is not
    // called from inside serve(). An empty handler stops delivery and lets requests pile up.
    serving->open = std::move(open);
    serving->deliver_soon();
}

ShellOpenResult ShellOpenHandOver(const std::string& name, const std::string& path,
                                  const std::string& startup_id, int timeout_ms)
{
    const QString bus_name = connection_name("client");
    ShellOpenResult result = ShellOpenResult::no_owner;
    {
        // The handle lives in this inner block so that it is gone before disconnectFromBus: Qt
        // keeps a connection open while handles refer to it.
        QDBusConnection connection =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, bus_name);
        if (connection.isConnected()) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                QString::fromStdString(name), shell_path, shell_interface, QStringLiteral("Open"));
            // Nothing is to be started for the name: only a running copy answers.
            call.setAutoStartService(false);
            call << QString::fromStdString(path) << QString::fromStdString(startup_id);
            const QDBusMessage reply = connection.call(call, QDBus::Block, timeout_ms);
            // An error other than the two that mean nobody owns the name counts as refused, a
            // timeout included. Without a bus connection the result stays no_owner.
            if (reply.type() == QDBusMessage::ReplyMessage)
                result = ShellOpenResult::handed_over;
            else if (reply.errorName() !=
                         QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") &&
                     reply.errorName() !=
                         QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
                result = ShellOpenResult::refused;
        }
    }
    QDBusConnection::disconnectFromBus(bus_name);
    return result;
}
