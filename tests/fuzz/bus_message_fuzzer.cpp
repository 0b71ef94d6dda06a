// Feeds arbitrary bytes as the body of a message of the bus protocol to the bus layer's readers,
// over a connection of its own: a server of the D-Bus wire protocol in this process (no bus),
// reached through a plain socket that carries the message exactly as the input gives it, so that
// libdbus checks and Qt demarshals the bytes as they do for a message from another program.
//
// The input: one byte choosing the member (Invoke, GetIDsOfNames, CreateInstance, GetObject,
// AddRef, Release), the body's signature up to a NUL, then the body (little-endian). The body is
// read as a call and as a reply: a body of the protocol's form must read, and every value in it
// is classified as it arrives from another process. Checks: a value that becomes an object is
// one of the receiver's or of the sender's, at an object path of the protocol; a value refused
// is of a type or form no peer sends; a plain value holds what the wire held.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include "FuzzKit.h"
#include "WireBody.h"

#include "ComWire.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QElapsedTimer>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using fuzz::check;

const QString sender = QStringLiteral(":1.7");
const QString self = QStringLiteral(":1.1");

bool valid_object(const WireValue& wire)
{
    return com_wire::object_number(wire.path.path()).has_value();
}

void read_value(const WireValue& wire)
{
    VARIANT plain;
    switch (com_wire::classify(wire, sender, self, plain)) {
    case com_wire::ValueKind::plain:
        check(wire.vt == VT_EMPTY || wire.vt == VT_I2 || wire.vt == VT_I4 || wire.vt == VT_BOOL ||
                  wire.vt == VT_BSTR,
              "a value of another type taken as plain");
        check(plain.vt() == wire.vt, "a plain value of another type than the wire's");
        if (wire.vt == VT_BSTR)
            check(plain.bstrVal() == wire.text.toStdString(), "a text other than the wire's");
        if (wire.vt == VT_I4)
            check(plain.lVal() == wire.i4, "a number other than the wire's");
        break;
    case com_wire::ValueKind::no_object:
        check(wire.vt == VT_DISPATCH && wire.owner.isEmpty() && wire.path.path() == "/",
              "a dispatch holding nothing that holds something");
        break;
    case com_wire::ValueKind::own_object:
        check(wire.vt == VT_DISPATCH && wire.owner == self && valid_object(wire),
              "an object of the receiver's that is not one");
        break;
    case com_wire::ValueKind::sender_object:
        check(wire.vt == VT_DISPATCH && wire.owner == sender && valid_object(wire),
              "an object of another process than the sender's, or at no object path");
        break;
    case com_wire::ValueKind::refused:
        check(wire.vt == VT_DISPATCH ? !(wire.owner.isEmpty() && wire.path.path() == "/") &&
                                           !((wire.owner == self || wire.owner == sender) &&
                                             valid_object(wire))
                                     : !(wire.vt == VT_EMPTY || wire.vt == VT_I2 ||
                                         wire.vt == VT_I4 || wire.vt == VT_BOOL ||
                                         wire.vt == VT_BSTR),
              "a value that a peer sends is refused");
        break;
    }
}

int handled = 0;

// Reads every message as the bus layer reads a call to it and an answer from it.
class Reader final : public QDBusVirtualObject
{
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        ++handled;
        const QString signature = message.signature();
        com_wire::InvokeCall call;
        const bool invoke = com_wire::read_invoke(message, call);
        check(invoke == (signature == QLatin1String("(iqa(qnibayso)ai)")),
              "an Invoke body read otherwise than its signature says");
        for (const WireValue& wire : call.arguments)
            read_value(wire);
        QStringList names;
        check(com_wire::read_names(message, names) == (signature == QLatin1String("as")),
              "a GetIDsOfNames body read otherwise than its signature says");
        HRESULT hr = 0;
        WireValue value;
        if (com_wire::read_result(message, hr, value))
            read_value(value);
        else
            check(signature != QLatin1String("(i(qnibayso))"), "an answer of the protocol refused");
        QList<int> ids;
        check(com_wire::read_ids(message, hr, ids) == (signature == QLatin1String("(iai)")),
              "a GetIDsOfNames answer read otherwise than its signature says");
        return true;
    }
};

// The D-Bus wire form of a method call, little-endian: header, header fields, body.
class MessageWriter
{
public:
    void align(std::size_t n)
    {
        while (bytes.size() % n)
            bytes += '\0';
    }
    void byte(char c) { bytes += c; }
    void u32(std::uint32_t v)
    {
        align(4);
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((v >> (8 * i)) & 0xff);
    }
    void text(std::string_view s) // a STRING or OBJECT_PATH
    {
        u32(static_cast<std::uint32_t>(s.size()));
        bytes.append(s);
        bytes += '\0';
    }
    void signature(std::string_view s)
    {
        bytes += static_cast<char>(s.size());
        bytes.append(s);
        bytes += '\0';
    }
    void field(char code, char type, std::string_view value)
    {
        align(8);
        byte(code);
        signature(std::string_view(&type, 1));
        if (type == 'g')
            signature(value);
        else
            text(value);
    }
    std::string bytes;
};

std::string method_call(std::uint32_t serial, std::string_view path, std::string_view member,
                        std::string_view signature, std::string_view body)
{
    MessageWriter out;
    out.byte('l');
    out.byte(1); // a method call
    out.byte(0);
    out.byte(1); // protocol version
    out.u32(static_cast<std::uint32_t>(body.size()));
    out.u32(serial);
    out.u32(0); // the fields' length, set below
    const std::size_t fields = out.bytes.size();
    out.field(1, 'o', path);
    out.field(2, 's', "org.lindral.Com");
    out.field(3, 's', member);
    if (!signature.empty())
        out.field(8, 'g', signature);
    const auto length = static_cast<std::uint32_t>(out.bytes.size() - fields);
    for (int i = 0; i < 4; ++i)
        out.bytes[fields - 4 + static_cast<std::size_t>(i)] =
            static_cast<char>((length >> (8 * i)) & 0xff);
    out.align(8);
    out.bytes.append(body);
    return out.bytes;
}

QCoreApplication* application = nullptr;
QDBusServer* server = nullptr;
Reader* reader = nullptr;
int socket_fd = -1;
std::uint32_t serial = 0;
QString peer; // the server's side of the connection

void serve(int ms)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
}

// Reads what the server sent; false once it has closed the connection.
bool drain()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(socket_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            continue;
        if (n == 0)
            return false;
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }
}

bool send_all(const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(socket_fd, data.data() + sent, data.size() - sent,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            serve(1);
            if (!drain())
                return false;
            continue;
        }
        return false;
    }
    return true;
}

// A line of the authentication, answered by the server while events are served.
bool read_line(std::string& line)
{
    line.clear();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        char c = 0;
        const ssize_t n = ::recv(socket_fd, &c, 1, MSG_DONTWAIT);
        if (n == 1) {
            line += c;
            if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0)
                return true;
            continue;
        }
        if (n == 0)
            return false;
        serve(1);
    }
    return false;
}

// Closes the connection, and the server's side of it with it.
void disconnect()
{
    if (socket_fd >= 0)
        ::close(socket_fd);
    socket_fd = -1;
    if (!peer.isEmpty())
        QDBusConnection::disconnectFromPeer(peer);
    peer.clear();
}

bool connect_to_server()
{
    const QString address = server->address();
    const QString key = QStringLiteral("path=");
    qsizetype at = address.indexOf(key);
    bool abstract = false;
    if (at < 0) {
        at = address.indexOf(QStringLiteral("abstract="));
        abstract = at >= 0;
        if (!abstract)
            return false;
        at += 9;
    } else {
        at += key.size();
    }
    const qsizetype end = address.indexOf(QLatin1Char(','), at);
    const QByteArray path = address.mid(at, end < 0 ? -1 : end - at).toLocal8Bit();
    socket_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(path.size()) + 2 > sizeof where.sun_path)
        return false;
    std::memcpy(where.sun_path + (abstract ? 1 : 0), path.constData(),
                static_cast<std::size_t>(path.size()));
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() +
                                               (abstract ? 1 : 0));
    if (::connect(socket_fd, reinterpret_cast<sockaddr*>(&where), length) != 0)
        return false;
    const std::string uid = std::to_string(::getuid());
    std::string hex;
    for (const char c : uid) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
        hex += digits;
    }
    std::string line;
    if (!send_all(std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n") || !read_line(line) ||
        line.rfind("OK ", 0) != 0 || !send_all("BEGIN\r\n"))
        return false;
    return true;
}

void start()
{
    static int argc = 1;
    static char name[] = "bus_message_fuzzer";
    static char* argv[] = {name, nullptr};
    application = new QCoreApplication(argc, argv);
    com_wire::register_types();
    reader = new Reader;
    // Qt's warnings on what it demarshals (an empty signature value, say) are no findings.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // A socket in the abstract namespace where there is one: a path in a deep build folder
    // would not fit a socket address.
    server = new QDBusServer(QStringLiteral("unix:tmpdir=/tmp"));
    check(server->isConnected(), "no server of the wire protocol");
    QObject::connect(server, &QDBusServer::newConnection, [](const QDBusConnection& connection) {
        if (!peer.isEmpty())
            QDBusConnection::disconnectFromPeer(peer);
        peer = connection.name();
        QDBusConnection(connection).registerVirtualObject(QStringLiteral("/org/lindral/com"),
                                                          reader, QDBusConnection::SubPath);
    });
}

const char* const members[] = {"Invoke",    "GetIDsOfNames", "CreateInstance",
                               "GetObject", "AddRef",        "Release"};
const char* const paths[] = {
    "/org/lindral/com/object/1", "/org/lindral/com/object/1",
    "/org/lindral/com/class/5C0A7E104B1D4E529A432F6B0D9C1E71",
    "/org/lindral/com/active/5C0A7E104B1D4E529A432F6B0D9C1E71", "/org/lindral/com/object/1",
    "/org/lindral/com/object/1"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!application)
        start();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.empty())
        return 0;
    const std::size_t which = static_cast<unsigned char>(input[0]) % std::size(members);
    input.remove_prefix(1);
    const std::string signature = fuzz::take_text(input);
    // The header cannot say more of the signature; the body's length fits its field.
    if (signature.size() > 255 || input.size() > 1u << 24)
        return 0;
    // A body that the server would refuse closes the connection: the readers never see it.
    if (!wire_body::valid(signature, input))
        return 0;
    if (socket_fd < 0 && !connect_to_server()) {
        disconnect();
        return 0;
    }
    const int before = handled;
    if (!send_all(method_call(++serial, paths[which], members[which], signature, input))) {
        disconnect();
        return 0;
    }
    // Until the message has been read, or the server has refused it and closed the connection.
    QElapsedTimer clock;
    clock.start();
    while (handled == before && clock.elapsed() < 5000) {
        serve(2);
        if (!drain()) {
            disconnect();
            break;
        }
    }
    return 0;
}
