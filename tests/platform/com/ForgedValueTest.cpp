// Values that no peer of the protocol sends, sent by hand over a connection of the test's own:
// each call is refused with a type mismatch, the server lives on, and no message reaches the
// process that a forged value names.
#include "ComFixture.h"
#include "HandWire.h"

#include <com/ComApi.h>

#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace hand_wire;

// Records every message that reaches the objects of a connection.
class Recorder : public QDBusVirtualObject
{
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        // Returning true claims the message as handled, so QtDBus does not answer it with an error
        // of its own.
        members.push_back(message.member());
        return true;
    }
    std::vector<QString> members;
};

class ForgedValueTest : public ComFixture
{
protected:
    void SetUp() override
    {
        ComFixture::SetUp();
        // QtDBus can write and read the hand_wire structs only once they are registered, so this
        // has to come before the first message.
        register_types();
    }

    // A new instance of the test server, made by hand: its owner and object path.
    bool make_instance(QDBusConnection& connection, Wire& instance)
    {
        // An element of an object path may hold only letters, digits and underscores, so the
        // braces and hyphens are taken out and the 32 hex digits remain.
        QString hex = QString::fromStdString(StringFromGUID(CLSID_ComTestServer));
        hex.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('-'));
        QDBusMessage create = QDBusMessage::createMethodCall(
            QString::fromStdString(ClassBusName(CLSID_ComTestServer)),
            QStringLiteral("/org/lindral/com/class/") + hex, com_interface,
            QStringLiteral("CreateInstance"));
        const QDBusMessage reply = connection.call(create, QDBus::Block, 5000);
        // An error reply or a body of another shape ends here, so the cast below finds an argument
        // with the layout of Answer.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != answer_signature)
            return false;
        instance = qdbus_cast<Answer>(reply.arguments().at(0)).value;
        return instance.vt == vt_dispatch && !instance.owner.isEmpty();
    }

    // CallBack(object, 1) on `instance`, sent by `connection`: the answer's code.
    static int call_back(QDBusConnection& connection, const Wire& instance, const Wire& object)
    {
        // Asks for property 1 of the passed object. To answer that, a server that believed a
        // forged value would have to send a message to the owner it names.
        Wire id;
        id.vt = vt_i4;
        id.i4 = 1;
        // Arguments travel last first.
        QList<Wire> args{id, object};
        QDBusMessage invoke = QDBusMessage::createMethodCall(
            instance.owner, instance.path.path(), com_interface, QStringLiteral("Invoke"));
        invoke << QVariant::fromValue(Call{TEST_CALLBACK, 1, args, {}});
        const QDBusMessage reply = connection.call(invoke, QDBus::Block, 5000);
        // Without a proper answer the result is 0, which cannot be mistaken for the type mismatch
        // the test expects.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != answer_signature)
            return 0;
        return qdbus_cast<Answer>(reply.arguments().at(0)).hr;
    }
};

} // namespace

TEST_F(ForgedValueTest, ObjectValuesOfNoPeerAreATypeMismatchAndTheServerLives)
{
    register_test_server();
    ComPtr<IDispatch> server = create_test_server();
    ASSERT_TRUE(server);
    // Read before the forged calls: the same id afterwards shows that the server neither ended nor
    // was replaced by a newly started one.
    const int pid = pid_of(server.get());
    ASSERT_NE(pid, 0);

    // Two connections with unique names of their own: forger sends the calls, and other is the
    // bystander whose name one of the forged values carries.
    QDBusConnection forger =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("forger"));
    QDBusConnection other =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other"));
    ASSERT_TRUE(forger.isConnected());
    ASSERT_TRUE(other.isConnected());
    Recorder recorder;
    // SubPath hands the recorder the messages for paths below this one, among them the object path
    // that the forged values use.
    ASSERT_TRUE(other.registerVirtualObject(QStringLiteral("/org/lindral/com"), &recorder,
                                            QDBusConnection::SubPath));
    Wire instance;
    ASSERT_TRUE(make_instance(forger, instance));

    const QString object_path = QStringLiteral("/org/lindral/com/object/1");
    // The owner travels as a plain string, so text that is no bus name still gets through to the
    // server. The path travels as an object path and has to be well formed in each row, even where
    // it leads to no object.
    const struct
    {
        const char* name;
        QString owner;
        QString path;
        quint16 vt;
    } cases[] = {
        {"owner that is no bus name", QStringLiteral("x"), object_path, vt_dispatch},
        {"no owner, an object's path", QString(), object_path, vt_dispatch},
        {"a unique name no one has", QStringLiteral(":1.99999"), object_path, vt_dispatch},
        {"a megabyte of name", QString(1 << 20, QLatin1Char('a')), object_path, vt_dispatch},
        {"another program's object", other.baseService(), object_path, vt_dispatch},
        {"the sender, at a path that is no object's", forger.baseService(),
         QStringLiteral("/org/freedesktop/DBus"), vt_dispatch},
        {"a type the protocol has not", QString(), QStringLiteral("/"), 0x400c},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wire forged;
        forged.vt = c.vt;
        forged.owner = c.owner;
        forged.path = QDBusObjectPath(c.path);
        EXPECT_EQ(call_back(forger, instance, forged), static_cast<int>(DISP_E_TYPEMISMATCH));
        EXPECT_EQ(pid_of(server.get()), pid) << "the server must answer on";
    }
    // The condition never holds, so this waits the full 300 ms and gives a late message time to
    // reach the recorder before it is checked.
    serve_until([] { return false; }, 300);
    // The text after the expectation is built only when it fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(recorder.members.empty())
        << "a message reached the named program: " << recorder.members.front().toStdString();
    // The recorder lives on this stack frame, so the connection has to let go of it before the
    // test returns.
    other.unregisterObject(QStringLiteral("/org/lindral/com"), QDBusConnection::UnregisterTree);
    // QtDBus keeps a named connection open until it is disconnected by that name.
    QDBusConnection::disconnectFromBus(QStringLiteral("forger"));
    QDBusConnection::disconnectFromBus(QStringLiteral("other"));
}
