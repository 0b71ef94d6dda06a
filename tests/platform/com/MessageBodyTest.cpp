// The bodies of the protocol's messages as they cross the bus. A peer made by hand on a
// connection of the test's own is the running object of a class; a proxy of its object sends it
// calls, and the peer sees each call's body and answers as the test tells it. Every body of more
// than one field travels as one struct: Invoke((iqa(value)ai)) -> ((i(value))), GetIDsOfNames(as)
// -> ((iai)), GetObject() -> ((i(value))), with a value the struct (qnibayso).
#include "ComFixture.h"
#include "HandWire.h"

#include <com/ComApi.h>
#include <com/DispCall.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace hand_wire;

constexpr CLSID CLSID_HandMadePeer = make_guid("3201039E-7271-4ADD-8DBA-17C3CAC02463");

// What reached the peer: the member and the signature of its body.
struct Received
{
    QString member;
    QString signature;
};

// The running object of CLSID_HandMadePeer: its object answers every property read with I4 42
// and every name with id 5, in the protocol's form or, with `two_fields`, with the code and the
// answer as two fields of their own.
class Peer final : public QDBusVirtualObject
{
public:
    bool two_fields = false;
    std::vector<Received> received;
    std::vector<Call> invoked;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        received.push_back({message.member(), message.signature()});
        Wire value;
        if (message.member() == QLatin1String("GetObject")) {
            value.vt = vt_dispatch;
            value.owner = connection.baseService();
            value.path = QDBusObjectPath(QStringLiteral("/org/lindral/com/object/1"));
            connection.send(message.createReply(QVariant::fromValue(Answer{0, value})));
        } else if (message.member() == QLatin1String("Invoke")) {
            if (message.signature() == invoke_signature)
                invoked.push_back(qdbus_cast<Call>(message.arguments().at(0)));
            value.vt = vt_i4;
            value.i4 = 42;
            connection.send(two_fields
                                ? message.createReply({QVariant(0), QVariant::fromValue(value)})
                                : message.createReply(QVariant::fromValue(Answer{0, value})));
        } else if (message.member() == QLatin1String("GetIDsOfNames")) {
            const QList<int> ids{5};
            connection.send(two_fields
                                ? message.createReply({QVariant(0), QVariant::fromValue(ids)})
                                : message.createReply(QVariant::fromValue(Ids{0, ids})));
        }
        return true;
    }
};

class MessageBodyTest : public ComFixture
{
protected:
    void SetUp() override
    {
        ComFixture::SetUp();
        register_types();
        connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, peer_connection);
        ASSERT_TRUE(connection.isConnected());
        ASSERT_TRUE(connection.registerVirtualObject(QStringLiteral("/org/lindral/com"), &peer,
                                                     QDBusConnection::SubPath));
        ASSERT_TRUE(connection.interface()
                        ->registerService(QString::fromStdString(ActiveBusName(CLSID_HandMadePeer)))
                        .isValid());
        ComPtr<IUnknown> running;
        ASSERT_EQ(GetActiveObject(CLSID_HandMadePeer, nullptr, running.put()), S_OK);
        ASSERT_EQ(running.as(proxy), S_OK);
    }

    void TearDown() override
    {
        proxy.reset();
        connection.unregisterObject(QStringLiteral("/org/lindral/com"),
                                    QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(peer_connection);
        ComFixture::TearDown();
    }

    // The signature of the body of the last `member` that reached the peer.
    QString last_signature(const char* member) const
    {
        for (auto it = peer.received.rbegin(); it != peer.received.rend(); ++it)
            if (it->member == QLatin1String(member))
                return it->signature;
        return QStringLiteral("(none)");
    }

    const QString peer_connection = QStringLiteral("hand-made-peer");
    QDBusConnection connection{QString()};
    Peer peer;
    ComPtr<IDispatch> proxy;
};

} // namespace

TEST_F(MessageBodyTest, EveryCallOfAProxyTravelsAsTheProtocolsBody)
{
    EXPECT_EQ(last_signature("GetObject").toStdString(), "");

    VARIANT value;
    ASSERT_EQ(DispGetProperty(proxy.get(), 7, value), S_OK);
    EXPECT_EQ(value.vt(), VT_I4);
    EXPECT_EQ(value.lVal(), 42);
    EXPECT_EQ(last_signature("Invoke").toStdString(), "(iqa(qnibayso)ai)");
    ASSERT_EQ(peer.invoked.size(), 1u);
    EXPECT_EQ(peer.invoked[0].member, 7);
    EXPECT_EQ(peer.invoked[0].flags, DISPATCH_PROPERTYGET);
    EXPECT_TRUE(peer.invoked[0].args.isEmpty());

    ASSERT_EQ(DispPutProperty(proxy.get(), 9, VARIANT::I4(1000)), S_OK);
    ASSERT_EQ(peer.invoked.size(), 2u);
    EXPECT_EQ(peer.invoked[1].member, 9);
    EXPECT_EQ(peer.invoked[1].flags, DISPATCH_PROPERTYPUT);
    ASSERT_EQ(peer.invoked[1].args.size(), 1);
    EXPECT_EQ(peer.invoked[1].args[0].vt, vt_i4);
    EXPECT_EQ(peer.invoked[1].args[0].i4, 1000);
    EXPECT_EQ(peer.invoked[1].named, QList<int>{DISPID_PROPERTYPUT});

    DISPID id = DISPID_UNKNOWN;
    ASSERT_EQ(DispGetIDOfName(proxy.get(), "Timeout", id), S_OK);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(last_signature("GetIDsOfNames").toStdString(), "as");
}

TEST_F(MessageBodyTest, AnswersOfTwoFieldsAreNoAnswersOfTheProtocol)
{
    peer.two_fields = true;
    VARIANT value;
    EXPECT_EQ(DispGetProperty(proxy.get(), 7, value), RPC_E_SERVERFAULT);
    EXPECT_EQ(value.vt(), VT_EMPTY);
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(DispGetIDOfName(proxy.get(), "Timeout", id), RPC_E_SERVERFAULT);
    EXPECT_EQ(id, DISPID_UNKNOWN);
}
