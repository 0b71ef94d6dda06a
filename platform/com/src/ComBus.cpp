/*
 * Carries COM calls between processes over the D-Bus session bus, in both directions. A call going
 * out starts at a RemoteDispatch proxy, which finds the live ComBus by its generation number; the
 * bus marshals the arguments and waits in a nested event loop, so that incoming calls are still
 * served. A call coming in passes through TreeObject to handle, which picks the answering method
 * by path and member. Objects given to a peer stay in the export table with a count for each peer,
 * until the peer sends its Releases or leaves the bus.
 */
#include "ComBus.h"

#include "ComRuntime.h"
#include "ComWait.h"
#include "ComWire.h"
#include "ServerStart.h"

#include <com/ComApi.h>
#include <com/DispatchObject.h>
#include <com/IClassFactory.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <functional>
#include <optional>

#include <malloc.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString com_interface = QStringLiteral("org.lindral.Com");
const QString tree_path = QStringLiteral("/org/lindral/com");
using com_wire::object_number;
using com_wire::object_prefix;
// Both prefixes end in a slash and are followed by the class id as clsid_hex writes it; handle
// cuts the prefix off and reads the rest back with clsid_from_hex.
const QString class_prefix = QStringLiteral("/org/lindral/com/class/");
const QString active_prefix = QStringLiteral("/org/lindral/com/active/");
const QString unknown_object_error = QStringLiteral("org.lindral.Com.Error.UnknownObject");
const QString fault_error = QStringLiteral("org.lindral.Com.Error.Fault");

// Counts the buses made in this process. The first bus gets 1, and each proxy remembers the number
// of its bus, so a proxy that outlives its runtime is not mistaken for one of the next runtime's.
std::atomic<quint64> generations{0};
ComBus* live_bus = nullptr; // not owned: the current runtime's bus

// The class id as 32 hex digits, for object paths.
QString clsid_hex(const CLSID& clsid)
{
    // A D-Bus object path allows only letters, digits and underscores between its slashes, so the
    // braces and hyphens have to go.
    QString text = QString::fromStdString(StringFromGUID(clsid));
    text.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('-'));
    return text;
}

bool clsid_from_hex(const QString& hex, CLSID& clsid)
{
    // Puts the hyphens back after digits 8, 12, 16 and 20, giving groups of 8, 4, 4, 4 and 12,
    // which add up to the 32 checked here. Whether the characters are hex digits is left to
    // CLSIDFromString.
    if (hex.size() != 32)
        return false;
    const QString text = QLatin1Char('{') + hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) +
                         QLatin1Char('-') + hex.mid(12, 4) + QLatin1Char('-') + hex.mid(16, 4) +
                         QLatin1Char('-') + hex.mid(20, 12) + QLatin1Char('}');
    return SUCCEEDED(CLSIDFromString(text.toStdString(), clsid));
}

// The servers this process started: its own children, whose end it collects itself.
std::vector<pid_t>& started_servers()
{
    static std::vector<pid_t> servers;
    return servers;
}

// Collects the servers started here that have ended, so that none stays behind as a zombie.
void collect_ended_servers()
{
    std::erase_if(started_servers(), [](pid_t pid) {
        int status = 0;
        // Asks about the listed processes one by one and without blocking, so that other children
        // of the program keep their exit status for whoever started them. ECHILD means the child
        // was already collected elsewhere, and its entry goes as well.
        const pid_t collected = ::waitpid(pid, &status, WNOHANG);
        return collected == pid || (collected < 0 && errno == ECHILD);
    });
}

// Starts a server (see com_detail::spawn_embedded) and collects it once it has ended.
bool start_server(const std::vector<std::string>& command, qint64& pid, QObject* owner)
{
    const pid_t child = com_detail::spawn_embedded(command);
    if (child == 0)
        return false;
    started_servers().push_back(child);
    pid = child;
    // Collected as soon as it ends, where the kernel tells of that; elsewhere at the next look.
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    // A pidfd becomes readable when its process ends. Where the call is not supported the result
    // is negative, and the child stays listed until the next collect_ended_servers.
    if (ended >= 0) {
        auto* notifier = new QSocketNotifier(ended, QSocketNotifier::Read, owner);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
            collect_ended_servers();
            // An ended process leaves the descriptor readable, so the notifier would fire again
            // and again until deleteLater takes effect.
            notifier->setEnabled(false);
            notifier->deleteLater();
        });
        // The descriptor is closed with the notifier, whether that goes after the server's end or
        // as a child of its owner.
        QObject::connect(notifier, &QObject::destroyed, [ended] { ::close(ended); });
    }
    return true;
}

// A started server is alive until it has ended; a zombie that no one reaped has ended too.
bool process_alive(qint64 pid)
{
    // Collecting first makes the list reliable: a child still in it afterwards has not been reaped
    // and is taken as running. Other processes are looked up under /proc, and where that cannot be
    // opened, signal 0 tests whether the process exists.
    collect_ended_servers();
    if (std::find(started_servers().begin(), started_servers().end(), pid_t(pid)) !=
        started_servers().end())
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return ::kill(static_cast<pid_t>(pid), 0) == 0;
    const QByteArray line = stat.readAll();
    // The line reads like "4711 (name) S 1 ...", and the name may itself contain parentheses, so
    // the last one is searched for. The state letter stands two characters after it: Z is a
    // zombie, X a dead process. A line too short to tell counts as alive.
    const int close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size())
        return true;
    const char state = line.at(close + 2);
    return state != 'Z' && state != 'X';
}

// A dispatch proxy of an object in another process. Answers IUnknown and IDispatch; its last
// Release gives the owner its reference back.
class RemoteDispatch final : public IDispatch
{
public:
    // An id of this class's own, by which the code below recognises a proxy among arbitrary
    // IDispatch pointers: QueryInterface for it succeeds on a proxy, which may then be cast to
    // RemoteDispatch.
    static constexpr IID iid() { return make_guid("5C0A7E10-4B1D-4E52-9A43-2F6B0D9C1E71"); }

    RemoteDispatch(quint64 generation, QString owner, QString path)
        : generation(generation), owner(std::move(owner)), path(std::move(path))
    {
    }

    HRESULT QueryInterface(const IID& riid, void** out) override
    {
        return answer_query(out, (riid == IID_IUnknown || riid == IID_IDispatch || riid == iid())
                                     ? static_cast<IDispatch*>(this)
                                     : nullptr);
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        // The table entry goes first, so that the same object arriving later gets a new proxy
        // instead of this dying one. The owner is then sent one Release, matching the one
        // reference the proxy stands for. When the bus it came from is gone, neither step is
        // needed and the proxy just deletes itself.
        const ULONG left = --refs;
        if (left == 0) {
            if (ComBus* bus = ComBus::live(generation)) {
                bus->forget_proxy(owner, path);
                bus->release_remote(owner, path);
            }
            delete this;
        }
        return left;
    }
    HRESULT GetTypeInfoCount(unsigned* count) override { return no_type_info_count(count); }
    HRESULT GetTypeInfo(unsigned, LCID, ITypeInfo** info) override { return no_type_info(info); }
    HRESULT GetIDsOfNames(const IID& riid, const char* const* names, unsigned count, LCID,
                          DISPID* ids) override
    {
        if (!(riid == IID_NULL))
            return DISP_E_UNKNOWNINTERFACE;
        // The bus is looked up on each call and not stored, because the proxy may live longer than
        // the runtime; calls then fail with RPC_E_DISCONNECTED.
        ComBus* bus = ComBus::live(generation);
        return bus ? bus->ids_of_names(owner, path, names, count, ids, handed_in)
                   : RPC_E_DISCONNECTED;
    }
    HRESULT Invoke(DISPID member, const IID& riid, LCID, WORD flags, DISPPARAMS* params,
                   VARIANT* result) override
    {
        if (!(riid == IID_NULL))
            return DISP_E_UNKNOWNINTERFACE;
        ComBus* bus = ComBus::live(generation);
        return bus ? bus->invoke(owner, path, member, flags, params, result, handed_in)
                   : RPC_E_DISCONNECTED;
    }

    const quint64 generation;
    const QString owner;
    const QString path;
    // The owner handed the object in as an argument of its call, at least once: calls on it are
    // bounded (ComTimeouts::handed_in_call_ms).
    bool handed_in = false;

private:
    ~RemoteDispatch() = default;
    // Starts at 0: the first reference is the one that VARIANT::Dispatch adds when unmarshal wraps
    // the new proxy.
    std::atomic<ULONG> refs{0};
};

// Hands every message below /org/lindral/com to the bus, letting no exception escape.
class TreeObject final : public QDBusVirtualObject
{
public:
    explicit TreeObject(ComBus& bus) : bus(bus) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // With false, Qt answers the caller with a D-Bus error of its own; messages for other
        // interfaces end that way.
        if (message.type() != QDBusMessage::MethodCallMessage ||
            message.interface() != com_interface)
            return false;
        try {
            bus.handle(message);
        } catch (...) {
            // An exception becomes the fault error, which transport_fault on the calling side maps
            // to RPC_E_SERVERFAULT.
            if (message.isReplyRequired())
                connection.send(message.createErrorReply(fault_error, QString()));
        }
        return true;
    }

private:
    ComBus& bus;
};

// Transport faults, as COM reports them. `peer_alive`: the callee is still on the bus, so a call
// without an answer ran out of time rather than lost its server.
HRESULT transport_fault(const QDBusMessage& reply, const std::function<bool()>& peer_alive)
{
    // Sorts D-Bus errors into three outcomes. A time-out with the callee still on the bus is
    // RPC_E_SERVERCALL_RETRYLATER; a missing process, object or method, or a time-out whose callee
    // has gone, is RPC_E_DISCONNECTED; the rest are RPC_E_SERVERFAULT. `peer_alive` asks the bus
    // daemon, so it is called for time-outs alone.
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
        name == QLatin1String("org.freedesktop.DBus.Error.TimedOut"))
        return peer_alive() ? RPC_E_SERVERCALL_RETRYLATER : RPC_E_DISCONNECTED;
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Disconnected") ||
        name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject") ||
        name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
        name == unknown_object_error)
        return RPC_E_DISCONNECTED;
    return RPC_E_SERVERFAULT;
}

// Separates a callee that has left from one that is there but does not know the object, as both
// give RPC_E_DISCONNECTED. Treating the second as gone would make drop_peer release objects that a
// living process still holds.
bool peer_gone(const QDBusMessage& reply, HRESULT hr)
{
    if (hr != RPC_E_DISCONNECTED)
        return false;
    const QString name = reply.errorName();
    return name != QLatin1String("org.freedesktop.DBus.Error.UnknownObject") &&
           name != QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") &&
           name != unknown_object_error;
}

} // namespace

std::string ClassBusName(const CLSID& clsid)
{
    // Drops the braces and turns hyphens into underscores: {00000001-0000-0000-0000-000000000046}
    // gives org.lindral.Com.Class_00000001_0000_0000_0000_000000000046. The "Class_" in front also
    // keeps the last element from beginning with a digit, which D-Bus does not allow in such
    // names.
    std::string text = StringFromGUID(clsid);
    std::string name = "org.lindral.Com.Class_";
    for (const char c : text)
        if (c != '{' && c != '}')
            name += c == '-' ? '_' : c;
    return name;
}

std::string ActiveBusName(const CLSID& clsid)
{
    std::string name = ClassBusName(clsid);
    name.replace(0, std::string("org.lindral.Com.Class_").size(), "org.lindral.Com.Active_");
    return name;
}

std::string CoGetServerName(IUnknown* object)
{
    if (!object)
        return {};
    void* found = nullptr;
    if (FAILED(object->QueryInterface(RemoteDispatch::iid(), &found)) || !found)
        return {};
    // QueryInterface stored an IDispatch pointer in the void pointer, so the cast back must go
    // through IDispatch before it goes down to the proxy. The name is copied before Release, which
    // may delete the proxy.
    auto* remote = static_cast<RemoteDispatch*>(static_cast<IDispatch*>(found));
    std::string name = remote->owner.toStdString();
    remote->Release();
    return name;
}

std::string CoGetServerBus(IUnknown* object)
{
    if (!object)
        return {};
    ComPtr<IDispatch> remote;
    if (FAILED(object->QueryInterface(RemoteDispatch::iid(), remote.put_void())) || !remote)
        return {};
    const ComBus* bus = ComBus::live(static_cast<RemoteDispatch*>(remote.get())->generation);
    return bus ? bus->bus_id().toStdString() : std::string();
}

bool CoIsServedByClassServer(IUnknown* object, const CLSID& clsid)
{
    if (!object)
        return false;
    ComPtr<IDispatch> remote;
    // An object that is no proxy lives in this process and counts as served; a null object, or a
    // proxy whose bus has ended, does not.
    if (FAILED(object->QueryInterface(RemoteDispatch::iid(), remote.put_void())) || !remote)
        return true;
    const auto* proxy = static_cast<RemoteDispatch*>(remote.get());
    const ComBus* bus = ComBus::live(proxy->generation);
    // An empty owner must be turned away here: name_owner gives an empty text when nobody holds
    // the name, and the two would compare equal.
    if (!bus || proxy->owner.isEmpty())
        return false;
    // A proxy stores the unique name of its owner's connection, and name_owner gives the same kind
    // of name, so equality means the same connection. Either the running-object name or the class
    // name is enough.
    for (const std::string& name : {ActiveBusName(clsid), ClassBusName(clsid)})
        if (bus->name_owner(QString::fromStdString(name)) == proxy->owner)
            return true;
    return false;
}

bool com_detail::get_remote_properties(IDispatch* object, const DISPID* members, unsigned count,
                                       VARIANT* values, HRESULT* results)
{
    // False means that the object is no proxy and nothing was written, so the caller has to read
    // the properties itself. True means that `values` and `results` are filled, even if each
    // result is a failure.
    ComPtr<IDispatch> remote;
    if (!object || FAILED(object->QueryInterface(RemoteDispatch::iid(), remote.put_void())) ||
        !remote)
        return false;
    const auto* proxy = static_cast<RemoteDispatch*>(remote.get());
    ComBus* bus = ComBus::live(proxy->generation);
    if (!bus) {
        for (unsigned i = 0; i < count; ++i) {
            values[i].Clear();
            results[i] = RPC_E_DISCONNECTED;
        }
        return true;
    }
    bus->get_properties(proxy->owner, proxy->path, members, count, values, results,
                        proxy->handed_in);
    return true;
}

// Members are initialised in the order the class declares them, so bus_generation has to be
// declared before connection_name, and that before connection. The number makes the connection
// name new for each bus; Qt would hand back an existing connection for a name already in use.
ComBus::ComBus(ComRuntime& runtime)
    : runtime(runtime), bus_generation(++generations),
      connection_name(QStringLiteral("lindral-com-%1").arg(bus_generation)),
      connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection_name))
{
    com_wire::register_types();
    // Without a session bus the object exists but never becomes the live bus, so ComBus::live and
    // ComBus::current do not return it, and the calls that test connected() fail early.
    if (!connection.isConnected())
        return;
    tree = std::make_unique<TreeObject>(*this);
    connection.registerVirtualObject(tree_path, static_cast<TreeObject*>(tree.get()),
                                     QDBusConnection::SubPath);
    peers = new QDBusServiceWatcher(this);
    peers->setConnection(connection);
    peers->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(peers, &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString& peer) { drop_peer(peer); });
    live_bus = this;
}

ComBus::~ComBus()
{
    // Cleared before the exports are released: proxies let go on the way then find no live bus and
    // send no messages through one that is being torn down.
    if (live_bus == this)
        live_bus = nullptr;
    // Taken out first: releasing an object may run code that reaches the bus again.
    std::map<quint64, Export> dropped;
    dropped.swap(exports);
    export_ids.clear();
    dropped.clear();
    if (tree)
        connection.unregisterObject(tree_path, QDBusConnection::UnregisterTree);
    delete peers;
    peers = nullptr;
    // Leaving the bus drops the names this process owns; the processes that hold our objects
    // see us go and release their references.
    QDBusConnection::disconnectFromBus(connection_name);
}

bool ComBus::connected() const
{
    return connection.isConnected();
}

QString ComBus::unique_name() const
{
    return connection.baseService();
}

QString ComBus::name_owner(const QString& name) const
{
    if (!connection.isConnected())
        return {};
    // The daemon answers at once; no call of a peer can come in on the way.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    ask << name;
    const QDBusMessage reply = connection.call(ask, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return {};
    return reply.arguments().constFirst().toString();
}

QString ComBus::bus_id() const
{
    // The id is kept after the first good answer. A failed question leaves it empty, so that the
    // next call asks again.
    if (id_of_bus.isEmpty() && connection.isConnected()) {
        // The daemon answers at once; no call of a peer can come in on the way.
        const QDBusMessage reply = connection.call(
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                           QStringLiteral("/org/freedesktop/DBus"),
                                           QStringLiteral("org.freedesktop.DBus"),
                                           QStringLiteral("GetId")),
            QDBus::Block, 5000);
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1)
            id_of_bus = reply.arguments().constFirst().toString();
    }
    return id_of_bus;
}

ComBus* ComBus::live(quint64 generation)
{
    return live_bus && live_bus->bus_generation == generation ? live_bus : nullptr;
}

ComBus* ComBus::current()
{
    return live_bus;
}

void ComBus::abandon_handed_in_calls()
{
    // From here on a handed-in call is refused before it is sent, and one that is waiting returns
    // RPC_E_CALL_CANCELED unless its answer has already come in.
    handed_in_abandoned = true;
    // Each wait sees the flag as its loop returns; an outer one quits as soon as the inner ones
    // have given back the stack.
    for (QEventLoop* wait : handed_in_waits)
        wait->quit();
}

int ComBus::call_limit(int timeout_ms, bool handed_in)
{
    // A negative number means no limit. With a bound of 5000, a time-out of 60000 or of -1 gives
    // 5000 and one of 2000 stays 2000; without a bound, or for an object that was not handed in,
    // the time-out stays as it is.
    const int bound = handed_in ? CoGetTimeouts().handed_in_call_ms : -1;
    if (bound < 0)
        return timeout_ms;
    return timeout_ms < 0 ? bound : std::min(timeout_ms, bound);
}

HRESULT ComBus::take_name(const std::string& name)
{
    if (!connected())
        return E_FAIL;
    // Without queueing, a name that another process holds is refused at once instead of falling to
    // us later, and without replacement no later claimant can take it from us.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        connection.interface()->registerService(QString::fromStdString(name),
                                                QDBusConnectionInterface::DontQueueService,
                                                QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid())
        return E_FAIL;
    return reply.value() == QDBusConnectionInterface::ServiceRegistered ? S_OK : CO_E_OBJISREG;
}

void ComBus::release_name(const std::string& name)
{
    if (connected())
        (void)connection.interface()->unregisterService(QString::fromStdString(name));
}

HRESULT ComBus::call(const QDBusMessage& message, QDBusMessage& reply, int timeout_ms,
                     bool handed_in)
{
    if (!connected())
        return RPC_E_DISCONNECTED;
    if (handed_in && handed_in_abandoned)
        return RPC_E_CALL_CANCELED;
    const int limit = call_limit(timeout_ms, handed_in);
    // Qt reads a time-out of -1 as its own default of some 25 seconds, not as endless; INT_MAX is
    // its way to say no time-out.
    QDBusPendingCall pending = connection.asyncCall(message, limit < 0 ? INT_MAX : limit);
    // The time-out already runs inside the pending call, so await_reply gets -1 and starts no
    // timer of its own.
    return await_reply(pending, message.service(), -1, reply, handed_in);
}

HRESULT ComBus::await_reply(const QDBusPendingCall& pending, const QString& callee, int limit_ms,
                            QDBusMessage& reply, bool handed_in)
{
    // An answer that has already arrived is still read after the calls were abandoned; only a wait
    // is refused.
    if (handed_in && handed_in_abandoned && !pending.isFinished())
        return RPC_E_CALL_CANCELED;
    if (!pending.isFinished()) {
        QDBusPendingCallWatcher watcher(pending);
        QEventLoop loop;
        // Three things can end this loop besides the filter and the give-up timer inside
        // serve_while_waiting: the answer, the limit below and abandon_handed_in_calls. The code
        // after the loop tells them apart by asking whether the call has finished.
        connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // Listed while it runs, so that abandoning such calls ends this wait too. The bus may
        // end inside the wait (the runtime's last CoUninitialize): the list is not touched then.
        const quint64 waiting_on = bus_generation;
        if (handed_in)
            handed_in_waits.push_back(&loop);
        const auto unlist = [&] {
            if (handed_in && ComBus::live(waiting_on) == this)
                std::erase(handed_in_waits, &loop);
        };
        QTimer limit;
        limit.setSingleShot(true);
        limit.setTimerType(Qt::PreciseTimer);
        if (limit_ms >= 0) {
            connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
            limit.start(limit_ms);
        }
        // Waits in an event loop instead of blocking, so that the callee may call back into this
        // process before it answers; a blocking wait would leave both sides stuck. The process id
        // is fetched when the filter's dialog is due, not for each call.
        const bool waited =
            com_detail::serve_while_waiting(loop, [this, callee] { return server_task(callee); });
        unlist();
        if (handed_in && handed_in_abandoned && !pending.isFinished())
            return RPC_E_CALL_CANCELED;
        // An answer that came in while the user was asked still counts.
        if (!waited && !pending.isFinished())
            return RPC_E_CALL_CANCELED;
        // Neither answered nor cancelled means that the limit ran out. As with a time-out reported
        // by D-Bus, the callee's presence on the bus decides between asking for a retry and a lost
        // server.
        if (!pending.isFinished())
            return peer_registered(callee) ? RPC_E_SERVERCALL_RETRYLATER : RPC_E_DISCONNECTED;
    }
    reply = pending.reply();
    if (reply.type() != QDBusMessage::ErrorMessage)
        return S_OK;
    // The callee may be a well-known name, as in create_instance, which another process can take
    // over. The clean-up below is therefore done for unique names alone, those beginning with a
    // colon such as ":1.42".
    const HRESULT hr = transport_fault(reply, [this, &callee] { return peer_registered(callee); });
    // Unique names are never given again: a peer that left will hold nothing of ours.
    if (peer_gone(reply, hr) && callee.startsWith(QLatin1Char(':')))
        drop_peer(callee);
    return hr;
}

bool ComBus::peer_registered(const QString& name)
{
    const QDBusReply<bool> owned = connection.interface()->isServiceRegistered(name);
    return owned.isValid() && owned.value();
}

HTASK ComBus::server_task(const QString& owner)
{
    // The process id serves as the task handle that the message filter's dialog receives; 0 when
    // the bus cannot tell it.
    const QDBusReply<uint> pid = connection.interface()->servicePid(owner);
    return pid.isValid() ? pid.value() : 0;
}

HRESULT ComBus::read_reply(const QDBusMessage& reply, HRESULT& answer, VARIANT& value)
{
    // There are two results to keep apart: the return value says whether the reply could be read,
    // while `answer` is what the called object itself returned and may be a failure in a reply
    // that was read well.
    WireValue wire;
    if (!com_wire::read_result(reply, answer, wire))
        return RPC_E_SERVERFAULT;
    if (!unmarshal(wire, reply.service(), value))
        return DISP_E_TYPEMISMATCH;
    return S_OK;
}

HRESULT ComBus::reply_result(const QDBusMessage& reply, ComPtr<IDispatch>& out)
{
    HRESULT hr = S_OK;
    VARIANT value;
    const HRESULT read = read_reply(reply, hr, value);
    if (FAILED(read))
        return read;
    if (FAILED(hr))
        return hr;
    // A success without an object would leave the caller holding a null pointer, so it is reported
    // as a server fault.
    if (value.vt() != VT_DISPATCH || !value.pdispVal())
        return RPC_E_SERVERFAULT;
    out = ComPtr<IDispatch>(value.pdispVal());
    return hr;
}

HRESULT ComBus::create_instance(const CLSID& clsid, ComPtr<IDispatch>& out, bool& not_running)
{
    not_running = false;
    out.reset();
    QDBusMessage message = QDBusMessage::createMethodCall(
        QString::fromStdString(ClassBusName(clsid)), class_prefix + clsid_hex(clsid), com_interface,
        QStringLiteral("CreateInstance"));
    // The bus daemon must not start a program for the name by itself; starting the registered
    // server is left to activate.
    message.setAutoStartService(false);
    QDBusMessage reply;
    const HRESULT hr = call(message, reply, CoGetTimeouts().activation_ms);
    if (FAILED(hr)) {
        // Set when nobody owns the class's bus name, which tells the caller that no server is up.
        // A server that is there but slow or failing leaves it false. When the call was never
        // sent, the reply is empty and the flag stays false too.
        const QString name = reply.errorName();
        not_running = name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
                      name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
        return hr;
    }
    return reply_result(reply, out);
}

HRESULT ComBus::activate(const CLSID& clsid, const std::vector<std::string>& command)
{
    if (command.empty() || command.front().empty())
        return CO_E_SERVER_EXEC_FAILURE;
    collect_ended_servers();
    qint64 pid = 0;
    if (!start_server(command, pid, this))
        return CO_E_SERVER_EXEC_FAILURE;
    QElapsedTimer clock;
    clock.start();
    // A failure here covers a server that ended, one that ran out of time and a wait that was
    // cancelled.
    const HRESULT result =
        await_registration(clsid, pid, clock, [pid] { return !process_alive(pid); });
    // A server that did not register in time is of no use to anyone and would run on unseen.
    if (FAILED(result) && process_alive(pid))
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    return result;
}

HRESULT ComBus::await_registration(const CLSID& clsid, qint64 pid, const QElapsedTimer& since,
                                   const std::function<bool()>& ended)
{
    const QString name = QString::fromStdString(ClassBusName(clsid));
    // The bus tells when the server has taken its name; the look at once finds a name taken
    // before the watch began, and the poll notices a server that ended or took too long.
    QDBusServiceWatcher registered(name, connection, QDBusServiceWatcher::WatchForRegistration);
    const int limit = CoGetTimeouts().activation_ms;
    // Failure is the starting value, so a wait ended by the message filter, before the name was
    // seen, returns it without further steps.
    HRESULT result = CO_E_SERVER_EXEC_FAILURE;
    bool over = false;
    QEventLoop loop;
    // Run once directly, then by the watcher and by the poll. The name is tested before the
    // server's end and the clock, so a server that registered just at the limit still counts as
    // started. A negative limit never runs out.
    const auto look = [&] {
        const QDBusReply<bool> owned = connection.interface()->isServiceRegistered(name);
        if (owned.isValid() && owned.value())
            result = S_OK;
        over = SUCCEEDED(result) || ended() || (limit >= 0 && since.elapsed() >= limit);
        if (over)
            loop.quit();
    };
    // When this first look already decides, the loop must not be entered: a quit before exec has
    // no effect.
    look();
    if (over)
        return result;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, look);
    connect(&registered, &QDBusServiceWatcher::serviceRegistered, &loop, look);
    poll.start(20);
    com_detail::serve_while_waiting(loop, [pid] { return static_cast<HTASK>(pid); });
    return result;
}

HRESULT ComBus::get_active(const CLSID& clsid, ComPtr<IDispatch>& out)
{
    out.reset();
    QDBusMessage message = QDBusMessage::createMethodCall(
        QString::fromStdString(ActiveBusName(clsid)), active_prefix + clsid_hex(clsid),
        com_interface, QStringLiteral("GetObject"));
    message.setAutoStartService(false);
    QDBusMessage reply;
    const HRESULT hr = call(message, reply, CoGetTimeouts().activation_ms);
    if (FAILED(hr)) {
        // Nobody owning the running-object name is the normal case of no running object, not a
        // transport fault, so it gets the code for that.
        const QString name = reply.errorName();
        if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
            name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            return MK_E_UNAVAILABLE;
        return hr;
    }
    return reply_result(reply, out);
}

HRESULT ComBus::ids_of_names(const QString& owner, const QString& path, const char* const* names,
                             unsigned count, DISPID* ids, bool handed_in)
{
    if (count == 0)
        return S_OK;
    if (!names || !ids)
        return E_POINTER;
    QStringList list;
    // A null name is sent as an empty text, so that the positions of the names and of the ids
    // still match.
    for (unsigned i = 0; i < count; ++i)
        list << QString::fromUtf8(names[i] ? names[i] : "");
    QDBusMessage message =
        QDBusMessage::createMethodCall(owner, path, com_interface, QStringLiteral("GetIDsOfNames"));
    message.setAutoStartService(false);
    message << list;
    QDBusMessage reply;
    const HRESULT hr = call(message, reply, CoGetTimeouts().call_ms, handed_in);
    if (FAILED(hr))
        return hr;
    HRESULT answer = S_OK;
    QList<int> answered;
    if (!com_wire::read_ids(reply, answer, answered))
        return RPC_E_SERVERFAULT;
    // A server may answer with fewer ids than names. With three names and two ids, ids[2] becomes
    // DISPID_UNKNOWN; surplus ids are ignored. After a failed call `ids` is left untouched.
    for (unsigned i = 0; i < count; ++i)
        ids[i] = i < static_cast<unsigned>(answered.size()) ? answered.at(i) : DISPID_UNKNOWN;
    return answer;
}

QDBusMessage ComBus::invoke_message(const QString& owner, const QString& path, DISPID member,
                                    WORD flags, const QList<WireValue>& args,
                                    const QList<int>& named)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(owner, path, com_interface, QStringLiteral("Invoke"));
    message.setAutoStartService(false);
    message << QVariant::fromValue(WireInvoke{member, flags, args, named});
    return message;
}

HRESULT ComBus::invoke_answer(const QDBusMessage& reply, VARIANT* result)
{
    HRESULT answer = S_OK;
    // Read even when not wanted, so that a dispatch in it is given back.
    VARIANT value;
    const HRESULT read = read_reply(reply, answer, value);
    if (FAILED(read))
        return read;
    if (result)
        *result = std::move(value);
    return answer;
}

HRESULT ComBus::invoke(const QString& owner, const QString& path, DISPID member, WORD flags,
                       const DISPPARAMS* params, VARIANT* result, bool handed_in)
{
    // Emptied up front, so that a call that never reached the object, or whose reply could not be
    // read, leaves no old value behind.
    if (result)
        result->Clear();
    QList<WireValue> args;
    QList<int> named;
    if (params) {
        if ((params->cArgs > 0 && !params->rgvarg) ||
            (params->cNamedArgs > 0 && !params->rgdispidNamedArgs))
            return E_INVALIDARG;
        // The arguments keep the order of DISPPARAMS, last one first, and the server passes them
        // on in that same order. Marshalling takes `owner` because each object in them is counted
        // for the process that will receive it.
        for (unsigned i = 0; i < params->cArgs; ++i)
            args << marshal(params->rgvarg[i], owner);
        for (unsigned i = 0; i < params->cNamedArgs; ++i)
            named << params->rgdispidNamedArgs[i];
    }
    QDBusMessage reply;
    const HRESULT hr = call(invoke_message(owner, path, member, flags, args, named), reply,
                            CoGetTimeouts().call_ms, handed_in);
    if (FAILED(hr))
        return hr;
    return invoke_answer(reply, result);
}

void ComBus::get_properties(const QString& owner, const QString& path, const DISPID* members,
                            unsigned count, VARIANT* values, HRESULT* results, bool handed_in)
{
    // The results are set before anything is sent, so each way out leaves both arrays filled.
    for (unsigned i = 0; i < count; ++i) {
        values[i].Clear();
        results[i] = RPC_E_DISCONNECTED;
    }
    if (!connected())
        return;
    if (handed_in && handed_in_abandoned) {
        for (unsigned i = 0; i < count; ++i)
            results[i] = RPC_E_CALL_CANCELED;
        return;
    }
    // All are sent before the first answer is awaited; the server answers them in this order.
    // Each answer gets the call time-out from the moment the one before it came in, as it
    // would if it were sent only then.
    std::vector<QDBusPendingCall> pending;
    pending.reserve(count);
    // Sent without a time-out of Qt's own, which would run from the moment of sending. The limit
    // is given to await_reply instead: at 10 seconds, three properties may take up to 30 in all.
    for (unsigned i = 0; i < count; ++i)
        pending.push_back(connection.asyncCall(
            invoke_message(owner, path, members[i], DISPATCH_PROPERTYGET, {}, {}), INT_MAX));
    const int limit = call_limit(CoGetTimeouts().call_ms, handed_in);
    for (unsigned i = 0; i < count; ++i) {
        QDBusMessage reply;
        const HRESULT hr = await_reply(pending[i], owner, limit, reply, handed_in);
        // This is a failure of the transport, for instance at index 1 of 4: results 1 to 3 get the
        // same code and result 0 stays. A property that the object itself refuses ends up in its
        // own result below, and the loop goes on.
        if (FAILED(hr)) {
            // The rest are not waited for: the caller sees the first failure.
            for (unsigned rest = i; rest < count; ++rest)
                results[rest] = hr;
            return;
        }
        results[i] = invoke_answer(reply, &values[i]);
    }
}

void ComBus::forget_proxy(const QString& owner, const QString& path)
{
    // The table holds plain pointers without a reference, so a proxy must take itself out before
    // it is deleted.
    proxies.erase(std::make_pair(owner, path));
}

void ComBus::release_remote(const QString& owner, const QString& path)
{
    send_reference(owner, path, QStringLiteral("Release"));
}

void ComBus::send_reference(const QString& owner, const QString& path, const QString& member)
{
    if (!connected())
        return;
    // Sent without waiting for an answer, as handle gives none to AddRef and Release. Messages of
    // one connection reach a peer in the order sent, so an AddRef arrives before a value that is
    // sent after it.
    QDBusMessage message = QDBusMessage::createMethodCall(owner, path, com_interface, member);
    message.setAutoStartService(false);
    connection.send(message);
}

// Turns a value into its wire form for `peer`. This is not a pure conversion: an object in it is
// counted for that peer, either in our export table or by an AddRef sent to its owner, so a value
// must be marshalled once for each time it is sent.
WireValue ComBus::marshal(const VARIANT& value, const QString& peer)
{
    WireValue wire;
    wire.vt = value.vt();
    switch (value.vt()) {
    case VT_I2:
        wire.i2 = value.iVal();
        break;
    case VT_I4:
        wire.i4 = value.lVal();
        break;
    case VT_BOOL:
        wire.boolean = value.boolVal() != VARIANT_FALSE;
        break;
    case VT_BSTR:
        // Bytes, not a D-Bus string: the text arrives exactly as it was sent.
        wire.text = QByteArray::fromStdString(value.bstrVal());
        break;
    case VT_DISPATCH: {
        IDispatch* object = value.pdispVal();
        // A null interface keeps its type VT_DISPATCH and goes out without owner or path.
        if (!object)
            break;
        ComPtr<IDispatch> remote;
        if (SUCCEEDED(object->QueryInterface(RemoteDispatch::iid(), remote.put_void())) &&
            static_cast<RemoteDispatch*>(remote.get())->owner == peer) {
            // Back to its own process, which takes it as the object itself. The value carries a
            // reference of ours, added first: our proxy may be released before the owner reads
            // the value, and the owner's count must not reach 0 in between.
            const auto* proxy = static_cast<RemoteDispatch*>(remote.get());
            wire.owner = proxy->owner;
            wire.path = QDBusObjectPath(proxy->path);
            send_reference(proxy->owner, proxy->path, QStringLiteral("AddRef"));
        } else {
            // Ours, or a proxy of a third process, which we pass on as an object of ours.
            wire.owner = unique_name();
            wire.path = QDBusObjectPath(export_object(object, peer));
        }
        break;
    }
    default:
        // Types without a wire form, such as byte arrays and VT_UNKNOWN, arrive as the empty
        // value.
        wire.vt = VT_EMPTY;
        break;
    }
    return wire;
}

// The reverse of marshal: it also takes over the reference that an object in the value carries.
// False means that the value was refused or names an object of ours that is no longer exported.
// `argument` says that it came in as an argument of a call to us, which marks the proxy as handed
// in.
bool ComBus::unmarshal(const WireValue& wire, const QString& sender, VARIANT& out, bool argument)
{
    const QString path = wire.path.path();
    switch (com_wire::classify(wire, sender, unique_name(), out)) {
    case com_wire::ValueKind::plain:
        return true;
    case com_wire::ValueKind::no_object:
        out = VARIANT::Dispatch(nullptr);
        return true;
    case com_wire::ValueKind::refused:
        return false;
    case com_wire::ValueKind::own_object: {
        // Our own object, with the reference that the sender added for the value.
        const ComPtr<IDispatch> object = exported(path);
        if (!object)
            return false;
        // The value takes its own reference before the sender's count is dropped. That count may
        // be the last one, and the table's reference would end with it.
        out = VARIANT::Dispatch(object.get());
        drop_reference(sender, *object_number(path));
        return true;
    }
    case com_wire::ValueKind::sender_object:
        break;
    }
    // One proxy per remote object, so that it keeps its identity however often it comes:
    // the reference that a further copy carries is given back at once.
    const auto key = std::make_pair(wire.owner, path);
    if (const auto known = proxies.find(key); known != proxies.end()) {
        send_reference(wire.owner, path, QStringLiteral("Release"));
        // The mark is set here and not cleared: an object that was once an argument stays bounded,
        // even when it later comes back as a result.
        if (argument)
            static_cast<RemoteDispatch*>(known->second)->handed_in = true;
        out = VARIANT::Dispatch(known->second);
        return true;
    }
    auto* proxy = new RemoteDispatch(bus_generation, wire.owner, path);
    // `proxy` has no reference until VARIANT::Dispatch adds the first one below. It is in the
    // table by then, so the next arrival of the same object finds it.
    proxy->handed_in = argument;
    proxies[key] = proxy;
    out = VARIANT::Dispatch(proxy);
    return true;
}

// An object keeps its number while it is exported, so a peer sees the same path however often it
// is sent. The table holds one COM reference for all peers together, which also keeps the address
// used as key from being given to another object.
QString ComBus::export_object(IDispatch* object, const QString& peer)
{
    quint64 id = 0;
    if (const auto found = export_ids.find(object); found != export_ids.end()) {
        id = found->second;
    } else {
        id = next_export++;
        exports[id].object = ComPtr<IDispatch>(object);
        export_ids[object] = id;
    }
    // Counts how often the object went to this peer: sent twice to ":1.7", it needs two Releases
    // from ":1.7".
    int& held = exports[id].holders[peer];
    // drop_reference leaves a peer on the watch list when its count ends, so the list has to be
    // searched before adding the peer again.
    if (held++ == 0 && peers && !peers->watchedServices().contains(peer))
        peers->addWatchedService(peer);
    return object_prefix + QString::number(id);
}

ComPtr<IDispatch> ComBus::exported(const QString& path) const
{
    // A path that is no object path and a number no longer in the table both give null; otherwise
    // the caller gets a pointer with a reference of its own.
    const std::optional<quint64> id = object_number(path);
    const auto found = id ? exports.find(*id) : exports.end();
    return found == exports.end() ? ComPtr<IDispatch>() : found->second.object;
}

void ComBus::add_reference(const QString& peer, quint64 id)
{
    const auto found = exports.find(id);
    // Unlike export_object this makes no entry: an AddRef for an object already gone from the
    // table has no effect.
    if (found == exports.end())
        return;
    int& held = found->second.holders[peer];
    if (held++ == 0 && peers && !peers->watchedServices().contains(peer))
        peers->addWatchedService(peer);
}

void ComBus::drop_reference(const QString& peer, quint64 id)
{
    const auto found = exports.find(id);
    if (found == exports.end())
        return;
    // A peer can take back only what is counted under its own name. A surplus Release finds no
    // entry and changes nothing, so it cannot end an object that another peer still holds.
    const auto holder = found->second.holders.find(peer);
    if (holder == found->second.holders.end())
        return;
    if (--holder->second > 0)
        return;
    found->second.holders.erase(holder);
    if (!found->second.holders.empty())
        return;
    // Released after the tables are put right: the object's end may reach the bus again.
    ComPtr<IDispatch> object = std::move(found->second.object);
    export_ids.erase(object.get());
    exports.erase(found);
}

void ComBus::drop_peer(const QString& peer)
{
    // A server that left the bus may have ended as well.
    collect_ended_servers();
    // The objects are collected here and released as the function returns. Releasing them inside
    // the loop could run code that changes the export table and invalidates the iterator.
    std::vector<ComPtr<IDispatch>> released;
    for (auto it = exports.begin(); it != exports.end();) {
        // The peer's whole count goes at once, however many references it had, since it can no
        // longer send a Release for them.
        it->second.holders.erase(peer);
        if (it->second.holders.empty()) {
            export_ids.erase(it->second.object.get());
            released.push_back(std::move(it->second.object));
            it = exports.erase(it);
        } else {
            ++it;
        }
    }
    if (peers)
        peers->removeWatchedService(peer);
}

void ComBus::send_result(const QDBusMessage& message, HRESULT hr, const VARIANT& value)
{
    // Checked before marshal runs: marshalling an object would count a reference for a peer that
    // never gets the value and so never gives it back.
    if (!message.isReplyRequired())
        return;
    connection.send(message.createReply(QVariant::fromValue(
        WireResult{static_cast<qint32>(hr), marshal(value, message.service())})));
}

void ComBus::handle(const QDBusMessage& message)
{
    const QString path = message.path();
    const QString member = message.member();
    CLSID clsid;
    if (path.startsWith(class_prefix) && member == QLatin1String("CreateInstance") &&
        clsid_from_hex(path.mid(class_prefix.size()), clsid)) {
        answer_create_instance(message, clsid);
        return;
    }
    if (path.startsWith(active_prefix) && member == QLatin1String("GetObject") &&
        clsid_from_hex(path.mid(active_prefix.size()), clsid)) {
        answer_get_object(message, clsid);
        return;
    }
    if (const std::optional<quint64> id = object_number(path)) {
        // Release and AddRef return without a reply. They are handled before the object is looked
        // up, because they work on the table and not on the object.
        if (member == QLatin1String("Release")) {
            drop_reference(message.service(), *id);
            return;
        }
        if (member == QLatin1String("AddRef")) {
            add_reference(message.service(), *id);
            return;
        }
        // Held for the call: a Release served meanwhile must not end the object under it.
        const ComPtr<IDispatch> object = exported(path);
        if (object && member == QLatin1String("GetIDsOfNames")) {
            answer_ids_of_names(message, object);
            return;
        }
        if (object && member == QLatin1String("Invoke")) {
            answer_invoke(message, object);
            return;
        }
    }
    // Reached for an unknown path, an unknown member and an object no longer exported. The caller
    // gets RPC_E_DISCONNECTED for this error, but it is not taken as the server having left.
    if (message.isReplyRequired())
        connection.send(message.createErrorReply(unknown_object_error, path));
}

void ComBus::answer_create_instance(const QDBusMessage& message, const CLSID& clsid)
{
    ComPtr<IClassFactory> factory;
    HRESULT hr = CLASS_E_CLASSNOTAVAILABLE;
    // Without a class object registered for local servers, the result stays
    // CLASS_E_CLASSNOTAVAILABLE.
    if (const ComPtr<IUnknown> object = runtime.class_object(clsid, CLSCTX_LOCAL_SERVER))
        hr = object.as(factory);
    VARIANT value;
    if (factory) {
        ComPtr<IDispatch> instance;
        hr = factory->CreateInstance(nullptr, IID_IDispatch, instance.put_void());
        if (SUCCEEDED(hr))
            value = VARIANT::Dispatch(instance.get());
    }
    // The value still holds the new instance here; marshal exports it for the caller, and that
    // export keeps it alive once the locals are gone. On failure the value is empty and `hr` tells
    // why.
    send_result(message, hr, value);
}

void ComBus::answer_get_object(const QDBusMessage& message, const CLSID& clsid)
{
    HRESULT hr = MK_E_UNAVAILABLE;
    VARIANT value;
    if (const ComPtr<IUnknown> object = runtime.active_object(clsid)) {
        ComPtr<IDispatch> dispatch;
        hr = object.as(dispatch);
        if (SUCCEEDED(hr))
            value = VARIANT::Dispatch(dispatch.get());
    }
    send_result(message, hr, value);
}

void ComBus::answer_ids_of_names(const QDBusMessage& message, const ComPtr<IDispatch>& object)
{
    QStringList names;
    if (!com_wire::read_names(message, names)) {
        connection.send(message.createErrorReply(fault_error, message.signature()));
        return;
    }
    if (names.size() > qsizetype(MaxCallNames)) {
        // Refused before anything is built for it. What the bus layer built to hand the names
        // over goes back to the system once the message is gone, so that a caller cannot leave
        // the server holding it.
        names = {};
        QTimer::singleShot(0, [] { ::malloc_trim(0); });
        if (message.isReplyRequired())
            connection.send(message.createReply(
                QVariant::fromValue(WireIds{static_cast<qint32>(E_INVALIDARG), {}})));
        return;
    }
    std::vector<QByteArray> texts;
    std::vector<const char*> pointers;
    for (const QString& name : names)
        texts.push_back(name.toUtf8());
    for (const QByteArray& text : texts)
        pointers.push_back(text.constData());
    // Filled with DISPID_UNKNOWN beforehand, so an object that fails without writing its ids still
    // yields a defined answer. `texts` owns the characters that `pointers` refers to and has to
    // outlive the call.
    std::vector<DISPID> ids(pointers.size(), DISPID_UNKNOWN);
    const HRESULT hr =
        object->GetIDsOfNames(IID_NULL, pointers.data(), static_cast<unsigned>(pointers.size()),
                              LOCALE_USER_DEFAULT, ids.data());
    if (!message.isReplyRequired())
        return;
    const QList<int> answered(ids.begin(), ids.end());
    connection.send(
        message.createReply(QVariant::fromValue(WireIds{static_cast<qint32>(hr), answered})));
}

void ComBus::answer_invoke(const QDBusMessage& message, const ComPtr<IDispatch>& object)
{
    com_wire::InvokeCall call;
    if (!com_wire::read_invoke(message, call)) {
        connection.send(message.createErrorReply(fault_error, message.signature()));
        return;
    }
    const DISPID member = call.member;
    const WORD flags = call.flags;
    const QList<WireValue>& wires = call.arguments;
    const QList<int>& named = call.named;
    std::vector<VARIANT> values;
    values.reserve(static_cast<std::size_t>(wires.size()));
    for (const WireValue& wire : wires) {
        values.emplace_back();
        // The last parameter marks the objects in the arguments as handed in, so that calls made
        // on them later fall under the time bound for such calls.
        if (!unmarshal(wire, message.service(), values.back(), true)) {
            send_result(message, DISP_E_TYPEMISMATCH, VARIANT());
            return;
        }
    }
    std::vector<DISPID> named_ids(named.begin(), named.end());
    DISPPARAMS params{values.data(), named_ids.data(), static_cast<unsigned>(values.size()),
                      static_cast<unsigned>(named_ids.size())};
    // Named arguments are part of the total, so one value with two names is refused before the
    // object sees it; the names would otherwise refer to values past the end of the array.
    if (params.cNamedArgs > params.cArgs) {
        send_result(message, E_INVALIDARG, VARIANT());
        return;
    }
    VARIANT result;
    // The object may call back to the sender from within Invoke; that works because the sender
    // waits for this answer in an event loop. The failure codes of the object travel inside a
    // normal reply, not as D-Bus errors.
    const HRESULT hr =
        object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result);
    send_result(message, hr, result);
}
