// A class's local server started ahead of the class's first creation: the creation that finds it
// still coming up waits for it instead of starting another, and one that no creation used is
// ended.
#include "ComFixture.h"

#include <com/Com.h>
#include <com/ServerStart.h>

#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// The process ids the test server wrote, one for each of its starts.
std::vector<int> starts_in(const std::string& file)
{
    QFile in(QString::fromStdString(file));
    std::vector<int> pids;
    if (!in.open(QIODevice::ReadOnly))
        return pids;
    for (const QByteArray& line : in.readAll().split('\n'))
        if (!line.isEmpty())
            pids.push_back(line.toInt());
    return pids;
}

// True once the process is gone and collected (no zombie of this process is left).
bool ends(int pid)
{
    const std::string entry = "/proc/" + std::to_string(pid);
    return serve_until([&] { return !std::filesystem::exists(entry); }, 3000);
}

class ServerStartTest : public ComFixture
{
protected:
    void TearDown() override
    {
        CoEndUnusedLocalServers();
        ComFixture::TearDown();
    }

    std::string pids() const { return args_file() + ".pid"; }
};

TEST_F(ServerStartTest, TheFirstCreationUsesTheServerStartedAheadWhileItIsStillComingUp)
{
    register_test_server("/Automation");
    ASSERT_EQ(CoStartLocalServer(CLSID_ComTestServer), S_OK);
    // Created at once: the server has not taken its name yet.
    HRESULT hr = E_FAIL;
    const ComPtr<IDispatch> server = create_test_server(&hr);
    ASSERT_EQ(hr, S_OK);
    const std::vector<int> started = starts_in(pids());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(pid_of(server.get()), started.front());
    QFile args(QString::fromStdString(args_file()));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll().split('\n').mid(2, 2),
              (QList<QByteArray>{"/Automation", "-Embedding"}));
    // Used: it is not ended as an unused one.
    CoEndUnusedLocalServers();
    VARIANT value;
    EXPECT_EQ(DispGetProperty(server.get(), TEST_PID, value), S_OK);
}

TEST_F(ServerStartTest, NothingIsStartedAheadWhereTheClassNeedsNoNewServer)
{
    CoSetTimeouts(ComTimeouts{-1, 400});
    ComPtr<IDispatch> running;
    DWORD running_cookie = 0;
    const struct
    {
        const char* name;
        std::function<void()> before;
        std::size_t starts_before;
    } cases[] = {
        {"no local server registered", [] {}, 0},
        {"a server serves the class",
         [&] {
             register_test_server();
             static_cast<void>(create_test_server());
         },
         1},
        {"the class's running object runs here, no class object",
         [&] {
             register_test_server();
             running = ComPtr<IDispatch>(new LocalObject(1));
             ASSERT_EQ(RegisterActiveObject(running.get(), CLSID_ComTestServer,
                                            ACTIVEOBJECT_STRONG, &running_cookie),
                       S_OK);
         },
         0},
        {"a server started ahead is still unused",
         [&] {
             register_test_server();
             ASSERT_EQ(CoStartLocalServer(CLSID_ComTestServer), S_OK);
         },
         1},
        {"the command line did not come up before",
         [&] {
             register_test_server("--never-register");
             HRESULT hr = S_OK;
             static_cast<void>(create_test_server(&hr));
             ASSERT_EQ(hr, CO_E_SERVER_EXEC_FAILURE);
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        EXPECT_EQ(CoStartLocalServer(CLSID_ComTestServer), S_FALSE);
        EXPECT_TRUE(serve_until([&] { return starts_in(pids()).size() == c.starts_before; }));
        // A start would have shown by now.
        serve_until([] { return false; }, 200);
        EXPECT_EQ(starts_in(pids()).size(), c.starts_before);
        // The next case begins on a machine where nothing serves the class.
        if (running_cookie) {
            EXPECT_EQ(RevokeActiveObject(running_cookie), S_OK);
        }
        running_cookie = 0;
        running.reset();
        CoEndUnusedLocalServers();
        end_test_servers();
        CoRetryActivation(CLSID_ComTestServer);
        std::filesystem::remove(pids());
        RegKey classes;
        if (classes.Open(HKEY_CLASSES_ROOT, "CLSID", RegAccess::All) == ERROR_SUCCESS)
            static_cast<void>(classes.DeleteKey(StringFromCLSID(CLSID_ComTestServer)));
    }
}

TEST_F(ServerStartTest, AServerNoCreationUsedIsEndedAndTheNextCreationStartsItsOwn)
{
    register_test_server();
    ASSERT_EQ(CoStartLocalServer(CLSID_ComTestServer), S_OK);
    ASSERT_TRUE(serve_until([&] { return starts_in(pids()).size() == 1; }));
    const int unused = starts_in(pids()).front();
    CoEndUnusedLocalServers();
    EXPECT_TRUE(ends(unused));

    const ComPtr<IDispatch> server = create_test_server();
    ASSERT_TRUE(server);
    const std::vector<int> started = starts_in(pids());
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(pid_of(server.get()), started.back());
}

TEST_F(ServerStartTest, AServerStartedAheadThatNeverRegistersFailsTheCreationAsAnActivationDoes)
{
    CoSetTimeouts(ComTimeouts{-1, 400});
    register_test_server("--never-register");
    ASSERT_EQ(CoStartLocalServer(CLSID_ComTestServer), S_OK);
    HRESULT hr = S_OK;
    EXPECT_FALSE(create_test_server(&hr));
    EXPECT_EQ(hr, CO_E_SERVER_EXEC_FAILURE);
    const std::vector<int> started = starts_in(pids());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(ends(started.front()));
    // Not started again until retried, as after any activation that failed.
    EXPECT_FALSE(create_test_server(&hr));
    EXPECT_EQ(hr, CO_E_SERVER_EXEC_FAILURE);
    EXPECT_EQ(starts_in(pids()).size(), 1u);
}

TEST_F(ServerStartTest, AServerStartedWithACommandLineRegisteredSinceIsReplaced)
{
    // Still not serving when the class is created: the server of the new command line serves.
    register_test_server("--never-register");
    ASSERT_EQ(CoStartLocalServer(CLSID_ComTestServer), S_OK);
    ASSERT_TRUE(serve_until([&] { return starts_in(pids()).size() == 1; }));
    const int first = starts_in(pids()).front();
    register_test_server();
    const ComPtr<IDispatch> server = create_test_server();
    ASSERT_TRUE(server);
    EXPECT_TRUE(ends(first));
    const std::vector<int> started = starts_in(pids());
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(pid_of(server.get()), started.back());
}

} // namespace
