// What the copies of the program know of the servers they use, in the file they share.
#include <support/PlatformFixture.h>

#include <backend/ServerUsers.h>
#include <model/status/UserNotice.h>

#include <platform/Files.h>
#include <platform/Folders.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

class ServerUsersTest : public PlatformFixture
{
protected:
    // The bus ids of two session buses, as their daemons give them.
    static constexpr const char* bus = "4e1c7a0b9d2f4c6e8a1b3d5f7092c4e6";
    static constexpr const char* other_bus = "b37d0e5f1a2c4b6d8e0f1a3c5e7b9d01";

    // The file of the server as the copies keep it.
    static std::string file_of(const std::string& name, const std::string& on = bus)
    {
        return Folders::user_data_folder() + "/servers/" + Folders::computer_name() + "/" + on +
               "/" + name + ".users";
    }
    static void write(const std::string& name, const std::string& text,
                      const std::string& on = bus)
    {
        const std::string path = file_of(name, on);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(WriteStringToFile(text, path));
    }
};

TEST_F(ServerUsersTest, TheLastCopyOfTheServerAStartedQuitsIt)
{
    const std::string other = "pid " + std::to_string(::getppid()) + "\n"; // a live process
    const struct
    {
        const char* name;
        std::string before; // what the file says before this copy comes
        bool created;       // this copy started the server
        bool may_quit;
    } cases[] = {
        {"alone, started here", "", true, true},
        {"alone, the user's own client", "", false, false},
        {"another copy uses it too", other, true, false},
        {"another copy started it and left", "created\n", false, false},
        {"another copy started it and still uses it", "created\n" + other, false, false},
        {"a file left from an earlier session", "created\npid 2147483646\n", false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string server = ":1." + std::to_string(++n);
        if (!c.before.empty())
            write("_1_" + std::to_string(n), c.before);
        server_users::enter(bus, server, c.created);
        EXPECT_EQ(server_users::may_quit(bus, server, c.created, true), c.may_quit);
        // A copy with another link on the server never quits it.
        EXPECT_FALSE(server_users::may_quit(bus, server, c.created, false));
        server_users::leave(bus, server);
    }
    // The file goes with its last user.
    EXPECT_FALSE(std::filesystem::exists(file_of("_1_1")));
    EXPECT_TRUE(std::filesystem::exists(file_of("_1_3")));
}

TEST_F(ServerUsersTest, TheCopyThatLeavesLastInheritsTheMarkOfTheOneThatStartedIt)
{
    const std::string other = "pid " + std::to_string(::getppid()) + "\n";
    // Another copy started the server and this one came later.
    write("_1_7", "created\n" + other);
    server_users::enter(bus, ":1.7", false);
    EXPECT_FALSE(server_users::may_quit(bus, ":1.7", false, true));
    // The other copy leaves; this one is the last and quits what the other started.
    write("_1_7", "created\npid " + std::to_string(::getpid()) + "\n");
    EXPECT_TRUE(server_users::may_quit(bus, ":1.7", false, true));
    server_users::leave(bus, ":1.7");
    EXPECT_FALSE(std::filesystem::exists(file_of("_1_7")));
}

// Each session bus gives out its own unique names: a server another copy started on another bus
// under the same name is no server of this bus, and its mark does not pass to this copy's.
TEST_F(ServerUsersTest, ServersOfTwoBusesUnderOneUniqueNameAreKeptApart)
{
    const std::string other = "pid " + std::to_string(::getppid()) + "\n";
    const std::string mine = "pid " + std::to_string(::getpid()) + "\n";
    // The copy on the other bus started its ":1.7" and uses it.
    write("_1_7", "created\n" + other, other_bus);
    // This copy's ":1.7" is the user's own client.
    server_users::enter(bus, ":1.7", false);
    EXPECT_EQ(read_file(file_of("_1_7", other_bus)), "created\n" + other);
    EXPECT_EQ(read_file(file_of("_1_7")), mine);
    // The other copy leaves: this copy still quits nothing it did not start.
    std::filesystem::remove(file_of("_1_7", other_bus));
    EXPECT_FALSE(server_users::may_quit(bus, ":1.7", false, true));
    // Without the bus's id the file cannot be had: the copy goes by what it knows.
    EXPECT_TRUE(server_users::may_quit("", ":1.7", true, true));
    EXPECT_FALSE(server_users::may_quit("", ":1.7", false, true));
    server_users::leave(bus, ":1.7");
    EXPECT_FALSE(std::filesystem::exists(file_of("_1_7")));
}

// Another program that holds the lock (a copy stopped while it held it, a home on a server that
// does not answer) holds this copy a bounded time: it is told, and goes by what it knows.
TEST_F(ServerUsersTest, ALockHeldElsewhereIsWaitedForABoundedTimeAndTold)
{
    write("_1_9", "");
    const int holder = ::open(file_of("_1_9").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    std::vector<std::string> told;
    ScopedService<NoticeTarget> notices(notice_target(),
                                        [&](const std::string& text) { told.push_back(text); });
    const auto started = std::chrono::steady_clock::now();
    auto asked = std::async(std::launch::async,
                            [&] { return server_users::may_quit(bus, ":1.9", true, true); });
    const bool answered = asked.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    ::close(holder); // lets a waiting call end in any case
    ASSERT_TRUE(answered) << "the wait for the lock has no bound";
    EXPECT_TRUE(asked.get());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(file_of("_1_9")), std::string::npos) << told[0];
}

} // namespace
