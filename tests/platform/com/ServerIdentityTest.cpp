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

TEST_F(ServerIdentityTest, AnObjectIsServedByItsClassesServerOnlyWhenThatProcessServesIt)
{
    register_test_server();
    ComPtr<IDispatch> server = create_test_server();
    ASSERT_TRUE(server);
    // The object the class's server made.
    EXPECT_TRUE(CoIsServedByClassServer(server.get(), CLSID_ComTestServer));

    // The same object handed out as the running object of another class, by this process: this
    // process serves that class, the test server does not.
    constexpr CLSID other = make_guid("5D0C7A41-2E9B-4C3A-8F17-3B6E9A0D4C21");
    DWORD cookie = 0;
    ASSERT_EQ(RegisterActiveObject(server.get(), other, ACTIVEOBJECT_STRONG, &cookie), S_OK);
    ComPtr<IUnknown> running;
    ASSERT_EQ(GetActiveObject(other, nullptr, running.put()), S_OK);
    EXPECT_FALSE(CoIsServedByClassServer(running.get(), other));
    EXPECT_FALSE(CoIsServedByClassServer(server.get(), other));
    EXPECT_EQ(RevokeActiveObject(cookie), S_OK);

    // An object of this process does not leave it.
    ComPtr<LocalObject> local(new LocalObject(7));
    EXPECT_TRUE(CoIsServedByClassServer(local.get(), other));
    EXPECT_FALSE(CoIsServedByClassServer(nullptr, other));
}
