// What names the server of an object: its unique name, and the bus on which that name is unique.
#include "ComFixture.h"

#include <com/Com.h>

#include <QDBusConnection>
#include <QDBusMessage>

#include <gtest/gtest.h>

#include <string>

namespace {

using ServerIdentityTest = ComFixture;

// The session bus's id as its daemon gives it to any client.
std::string session_bus_id()
{
    const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId"));
    return reply.arguments().isEmpty() ? std::string()
                                       : reply.arguments().constFirst().toString().toStdString();
}

} // namespace

TEST_F(ServerIdentityTest, AProxyNamesItsServerAndTheBusItIsReachedThrough)
{
    register_test_server();
    ComPtr<IDispatch> server = create_test_server();
    ASSERT_TRUE(server);
    const std::string bus = session_bus_id();
    ASSERT_EQ(bus.size(), 32u);
    EXPECT_EQ(CoGetServerName(server.get()).rfind(':', 0), 0u);
    EXPECT_EQ(CoGetServerBus(server.get()), bus);
    // Asked again, the same (the id is asked of the daemon once).
    EXPECT_EQ(CoGetServerBus(server.get()), bus);

    ComPtr<LocalObject> local(new LocalObject(7));
    EXPECT_EQ(CoGetServerName(local.get()), "");
    EXPECT_EQ(CoGetServerBus(local.get()), "");
    EXPECT_EQ(CoGetServerBus(nullptr), "");
}
