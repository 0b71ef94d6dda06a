// What the copies of the program know of the servers they use, in the file they share.
#include <support/PlatformFixture.h>

#include <backend/ServerUsers.h>

#include <platform/Files.h>
#include <platform/Folders.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

class ServerUsersTest : public PlatformFixture
{
protected:
    // The file of the server as the copies keep it.
    static std::string file_of(const std::string& name)
    {
        return Folders::user_data_folder() + "/servers/" + Folders::computer_name() + "/" + name +
               ".users";
    }
    static void write(const std::string& name, const std::string& text)
    {
        const std::string path = file_of(name);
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
        server_users::enter(server, c.created);
        EXPECT_EQ(server_users::may_quit(server, c.created, true), c.may_quit);
        // A copy with another link on the server never quits it.
        EXPECT_FALSE(server_users::may_quit(server, c.created, false));
        server_users::leave(server);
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
    server_users::enter(":1.7", false);
    EXPECT_FALSE(server_users::may_quit(":1.7", false, true));
    // The other copy leaves; this one is the last and quits what the other started.
    write("_1_7", "created\npid " + std::to_string(::getpid()) + "\n");
    EXPECT_TRUE(server_users::may_quit(":1.7", false, true));
    server_users::leave(":1.7");
    EXPECT_FALSE(std::filesystem::exists(file_of("_1_7")));
}

} // namespace
