#pragma once

#include <com/COleMessageFilter.h>
#include <com/ComPtr.h>
#include <com/IDispatch.h>

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QDBusMessage;
class QDBusPendingCall;
class QDBusServiceWatcher;
class ComRuntime;
class QElapsedTimer;
class QEventLoop;
struct WireValue;

// The D-Bus side of the runtime: a private connection to the session bus, the objects of this
// process that other processes hold (each at a path below /org/lindral/com/object, counted per
// holding process and dropped when that process leaves the bus), the class objects and running
// objects that other processes reach through their bus names, and the calls to other processes.
//
// Protocol (interface "org.lindral.Com"; a value travels as the struct (qnibayso): type, I2, I4,
// BOOL, text bytes, and for a dispatch the owner's unique bus name and the object path; a body
// of more than one field is one struct, see ComWire.h):
//   /org/lindral/com/class/<clsid hex>   CreateInstance() -> ((i hr, value))
//   /org/lindral/com/active/<clsid hex>  GetObject() -> ((i hr, value))
//   /org/lindral/com/object/<n>          GetIDsOfNames(as) -> ((i hr, ai ids))
//                                        Invoke((i id, q flags, a(value) args, ai named))
//                                            -> ((i hr, value))
//                                        AddRef(), Release()   (no reply: one reference of the
//                                            sender more or less)
// Every dispatch value received holds one reference of the receiver until its proxy is released;
// a proxy sent back to the object's own process adds a reference first, which the owner takes
// over when it reads the value. A remote object has one proxy at a time, so that its IUnknown
// is the same however often it is received.
class ComBus : public QObject
{
public:
    explicit ComBus(ComRuntime& runtime);
    ~ComBus() override;

    bool connected() const;
    QString unique_name() const;
    // The bus's own id (its daemon's GetId), asked once; empty while it cannot be had.
    QString bus_id() const;
    // The unique name of the process that owns `name` on this bus now; empty when none does.
    QString name_owner(const QString& name) const;
    // The private connection, for looking at the bus's names.
    const QDBusConnection& bus_connection() const { return connection; }
    // The bus while it is the current runtime's bus of generation `generation`; else null.
    static ComBus* live(quint64 generation);
    // The current runtime's bus once it is up; else null.
    static ComBus* current();

    // Takes a well-known name for this process: S_OK, CO_E_OBJISREG when another owns it.
    HRESULT take_name(const std::string& name);
    void release_name(const std::string& name);

    // An instance from the class object that owns the class's bus name. `not_running` is set when
    // no process owns the name.
    HRESULT create_instance(const CLSID& clsid, ComPtr<IDispatch>& out, bool& not_running);
    // Starts `command` (program and arguments, "-Embedding" appended) and waits until the class's
    // bus name is owned.
    HRESULT activate(const CLSID& clsid, const std::vector<std::string>& command);
    // Waits, serving calls as an outgoing call does, until the class's bus name is owned (S_OK),
    // or until `ended` says that the started server has gone or the activation time-out has
    // passed since `since` (CO_E_SERVER_EXEC_FAILURE). `pid` is the server's, for the message
    // filter.
    HRESULT await_registration(const CLSID& clsid, qint64 pid, const QElapsedTimer& since,
                               const std::function<bool()>& ended);
    // The running object of another process; MK_E_UNAVAILABLE when none owns the name.
    HRESULT get_active(const CLSID& clsid, ComPtr<IDispatch>& out);

    // The calls of a proxy; `handed_in`: the object came as an argument of another process's
    // call, and the call is bounded by ComTimeouts::handed_in_call_ms.
    HRESULT ids_of_names(const QString& owner, const QString& path, const char* const* names,
                         unsigned count, DISPID* ids, bool handed_in);
    HRESULT invoke(const QString& owner, const QString& path, DISPID member, WORD flags,
                   const DISPPARAMS* params, VARIANT* result, bool handed_in);
    // Reads `count` properties of the object at once: every read is sent before the first
    // answer is awaited. `results` holds each read's outcome; after a transport failure the
    // reads behind it are not waited for and fail alike.
    void get_properties(const QString& owner, const QString& path, const DISPID* members,
                        unsigned count, VARIANT* values, HRESULT* results, bool handed_in);
    // See CoAbandonHandedInCalls: the waits on objects handed in end now, and no such call is
    // made again on this bus.
    void abandon_handed_in_calls();
    void release_remote(const QString& owner, const QString& path);
    // The proxy of that object has been released for the last time.
    void forget_proxy(const QString& owner, const QString& path);

    // Answers one message that arrived at /org/lindral/com.
    void handle(const QDBusMessage& message);

private:
    struct Export
    {
        ComPtr<IDispatch> object;
        std::map<QString, int> holders; // references each process holds
    };

    WireValue marshal(const VARIANT& value, const QString& peer);
    // `sender` sent the value: a dispatch of ours in it carries a reference of the sender's.
    // False for a value that no peer of the protocol sends (an unknown type, a dispatch of a
    // third process or with a path that is not an object's, an object of ours that is gone).
    // `argument`: the value is an argument of the sender's call, and a dispatch of the sender's
    // in it is handed in (its calls bounded from then on).
    bool unmarshal(const WireValue& wire, const QString& sender, VARIANT& out,
                   bool argument = false);
    QString export_object(IDispatch* object, const QString& peer);
    void add_reference(const QString& peer, quint64 id);
    void drop_reference(const QString& peer, quint64 id);
    void send_reference(const QString& owner, const QString& path, const QString& member);
    void drop_peer(const QString& peer);
    ComPtr<IDispatch> exported(const QString& path) const;

    // Sends a call and waits for its answer under the message filter. S_OK or a transport fault.
    // A call on an object handed in is bounded as well by handed_in_call_ms.
    HRESULT call(const QDBusMessage& message, QDBusMessage& reply, int timeout_ms,
                 bool handed_in = false);
    // Waits under the message filter for the answer of a call sent to `callee`, at most
    // `limit_ms` when that is not negative; S_OK or a transport fault. The wait of a call on an
    // object handed in ends when such calls are abandoned (RPC_E_CALL_CANCELED).
    HRESULT await_reply(const QDBusPendingCall& pending, const QString& callee, int limit_ms,
                        QDBusMessage& reply, bool handed_in = false);
    // The bound of one call: `timeout_ms`, and for an object handed in handed_in_call_ms too.
    static int call_limit(int timeout_ms, bool handed_in);
    bool peer_registered(const QString& name);
    QDBusMessage invoke_message(const QString& owner, const QString& path, DISPID member,
                                WORD flags, const QList<WireValue>& args, const QList<int>& named);
    // The answer of an Invoke's reply, its value into `result` when that is not null.
    HRESULT invoke_answer(const QDBusMessage& reply, VARIANT* result);
    // The answer of a call's reply and the value it carries, unmarshalled. RPC_E_SERVERFAULT for a
    // reply that holds no result, DISP_E_TYPEMISMATCH for a value no peer sends, else S_OK.
    HRESULT read_reply(const QDBusMessage& reply, HRESULT& answer, VARIANT& value);
    HRESULT reply_result(const QDBusMessage& reply, ComPtr<IDispatch>& out);
    HTASK server_task(const QString& owner);

    void answer_create_instance(const QDBusMessage& message, const CLSID& clsid);
    void answer_get_object(const QDBusMessage& message, const CLSID& clsid);
    void answer_ids_of_names(const QDBusMessage& message, const ComPtr<IDispatch>& object);
    void answer_invoke(const QDBusMessage& message, const ComPtr<IDispatch>& object);
    void send_result(const QDBusMessage& message, HRESULT hr, const VARIANT& value);

    ComRuntime& runtime;
    quint64 bus_generation = 0;
    QString connection_name;
    QDBusConnection connection;
    std::unique_ptr<QObject> tree;        // the handler of /org/lindral/com
    QDBusServiceWatcher* peers = nullptr; // a child: processes that hold objects of ours
    std::map<quint64, Export> exports;
    std::map<IDispatch*, quint64> export_ids;
    quint64 next_export = 1;
    // The live proxy of each remote object (owner, path); not owned: each removes itself.
    std::map<std::pair<QString, QString>, IDispatch*> proxies;
    mutable QString id_of_bus;
    bool handed_in_abandoned = false;
    std::vector<QEventLoop*> handed_in_waits; // the waits on objects handed in, innermost last
};

namespace com_detail {
// Reads the properties of a proxy of another process's object all at once (see
// ComBus::get_properties); false, with nothing read, for any other object.
bool get_remote_properties(IDispatch* object, const DISPID* members, unsigned count,
                           VARIANT* values, HRESULT* results);
} // namespace com_detail
