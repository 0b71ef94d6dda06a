#include <platform/Folders.h>

#include "PlatformFixture.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

class FoldersTest : public PlatformFixture
{
};

TEST_F(FoldersTest, SpecialFoldersFollowTheEnvironment)
{
    ::setenv("LINDRAL_ROOT", (top + "/install/").c_str(), 1);
    const struct
    {
        const char* what;
        std::function<std::string()> folder;
        std::string want;
    } cases[] = {
        {"user data", Folders::user_data_folder, top + "/data/lindral"},
        {"user settings", Folders::user_settings_folder, top + "/config/lindral"},
        {"documents", Folders::documents_folder, top + "/home/Documents"},
        {"desktop", Folders::desktop_folder, top + "/home/Desktop"},
        {"temp", Folders::temp_folder, top + "/tmp"},
        {"installation root", Folders::install_root, top + "/install"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.folder(), c.want);
    }
    EXPECT_FALSE(std::filesystem::exists(top + "/data/lindral")); // asking creates nothing

    // The XDG user folders move documents and desktop.
    std::filesystem::create_directories(top + "/config");
    write_file(top + "/config/user-dirs.dirs",
               "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\nXDG_DESKTOP_DIR=\"$HOME/Table\"\n");
    EXPECT_EQ(Folders::documents_folder(), top + "/home/Papers");
    EXPECT_EQ(Folders::desktop_folder(), top + "/home/Table");
}

TEST_F(FoldersTest, ProgramFolderIsThatOfTheRunningProgramAndItsParentTheRoot)
{
    ::unsetenv("LINDRAL_ROOT");
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string program = std::filesystem::path(self).parent_path().string();
    EXPECT_EQ(Folders::program_folder(), program);
    EXPECT_EQ(Folders::install_root(), std::filesystem::path(program).parent_path().string());

    ::setenv("LINDRAL_PROGRAM_DIR", (top + "/T/bin").c_str(), 1);
    EXPECT_EQ(Folders::program_folder(), top + "/T/bin");
    EXPECT_EQ(Folders::install_root(), top + "/T");
    ::setenv("LINDRAL_ROOT", (top + "/elsewhere").c_str(), 1);
    EXPECT_EQ(Folders::install_root(), top + "/elsewhere");
}

TEST_F(FoldersTest, ComputerNameIsTheHostNameWithoutDomain)
{
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const std::string name = Folders::computer_name();
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name, std::string(host).substr(0, std::string(host).find('.')));
}

TEST_F(FoldersTest, FileHelpersBehaveAsTheWindowsCalls)
{
    const std::string a = top + "/a";
    const std::string file = top + "/a/f.txt";
    const std::string copy = top + "/a/g.txt";
    write_file(top + "/seed.txt", "one");

    const struct
    {
        const char* what;
        std::function<bool()> call;
        bool want;
    } steps[] = {
        {"create one level below a missing one", [&] { return Folders::create_folder(a + "/b/c"); },
         false},
        {"create one level", [&] { return Folders::create_folder(a); }, true},
        {"create an existing folder", [&] { return Folders::create_folder(a); }, true},
        {"create over a file", [&] { return Folders::create_folder(top + "/seed.txt"); }, false},
        {"create every level", [&] { return Folders::create_folders(a + "/b/c"); }, true},
        {"copy", [&] { return Folders::copy_file(top + "/seed.txt", file, true); }, true},
        {"copy onto an existing file, refused",
         [&] { return Folders::copy_file(top + "/seed.txt", file, true); }, false},
        {"copy onto an existing file, replacing",
         [&] { return Folders::copy_file(top + "/seed.txt", file, false); }, true},
        {"copy to a new name", [&] { return Folders::copy_file(file, copy, true); }, true},
        {"copy a missing file", [&] { return Folders::copy_file(top + "/none", copy, false); },
         false},
        {"move onto an existing file, refused",
         [&] { return Folders::move_file(file, copy, false); }, false},
        {"move onto an existing file, replacing",
         [&] { return Folders::move_file(copy, file, true); }, true},
        {"rename a folder", [&] { return Folders::move_file(a + "/b", a + "/renamed", false); },
         true},
        {"delete a folder as a file", [&] { return Folders::delete_file(a + "/renamed/c"); },
         false},
        {"remove a folder that is not empty",
         [&] { return Folders::remove_folder(a + "/renamed"); }, false},
        {"remove an empty folder", [&] { return Folders::remove_folder(a + "/renamed/c"); }, true},
        {"delete a file", [&] { return Folders::delete_file(file); }, true},
        {"delete a missing file", [&] { return Folders::delete_file(file); }, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.call(), s.want);
    }
    EXPECT_TRUE(Folders::is_folder(a + "/renamed"));
    EXPECT_FALSE(Folders::exists(a + "/b"));
    EXPECT_FALSE(Folders::exists(copy));
    EXPECT_FALSE(Folders::exists(file));
    EXPECT_TRUE(Folders::exists(top + "/seed.txt"));
    EXPECT_FALSE(Folders::is_folder(top + "/seed.txt"));
}

// A process id that no process has now: a child that has ended and been reaped.
pid_t ended_process()
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST_F(FoldersTest, AWriteRemovesTheTemporaryFilesThatKilledWritersLeftInItsFolder)
{
    const std::string folder = top + "/data/cache";
    std::filesystem::create_directories(folder + "/sub.tmp1_1");
    const std::string dead = std::to_string(ended_process());
    const std::string living = std::to_string(::getppid());
    const std::string ours = std::to_string(::getpid());
    const struct
    {
        std::string name;
        bool kept;
    } cases[] = {
        {"menu.txt.tmp" + dead + "_0", false},
        {"other file.tmp" + dead + "_41", false},
        {".tmp" + dead + "_3", false},
        {"menu.txt.tmp" + living + "_0", true}, // its writer may still rename it
        {"menu.txt.tmp" + ours + "_999", true}, // one of this process's writes in flight
        {"menu.txt.tmp" + dead, true},
        {"menu.txt.tmp" + dead + "_", true},
        {"menu.txt.tmp_" + dead, true},
        {"menu.txt.tmp" + dead + "_1x", true},
        {"menu.txt.tmpx" + dead + "_1", true},
        {"notes.tmp", true},
        {"menu.txt", true},
    };
    for (const auto& c : cases)
        write_file(folder + "/" + c.name, "left");

    ASSERT_TRUE(Folders::write_file_atomically(folder + "/menu.txt", "new"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::filesystem::exists(folder + "/" + c.name), c.kept);
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/sub.tmp1_1")); // not a file of ours
    EXPECT_EQ(read_file(folder + "/menu.txt"), "new");
}

TEST_F(FoldersTest, WritersKilledDuringAWriteLeaveNoTemporaryFileForLong)
{
    const std::string folder = top + "/data/kills";
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/settings.txt";
    const std::string texts[] = {std::string(4 << 20, 'a'), std::string(4 << 20, 'b')};
    ASSERT_TRUE(Folders::write_file_atomically(target, texts[0]));
    for (int round = 0; round < 12; ++round) {
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::close(started[0]);
            ::alarm(20);
            if (::write(started[1], "s", 1) != 1)
                ::_exit(1);
            for (int i = 0; i < 1000; ++i)
                if (!Folders::write_file_atomically(target, texts[i % 2]))
                    ::_exit(1);
            ::_exit(0);
        }
        ::close(started[1]);
        char byte = 0;
        ASSERT_EQ(::read(started[0], &byte, 1), 1);
        ::close(started[0]);
        ::usleep(static_cast<useconds_t>(2000 + 3000 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    // The next write of another process into the folder clears what the killed ones left.
    std::fflush(nullptr);
    const pid_t writer = ::fork();
    ASSERT_NE(writer, -1);
    if (writer == 0)
        ::_exit(Folders::write_file_atomically(folder + "/another.txt", "x") ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"another.txt", "settings.txt"}));
    const std::string kept = read_file(target);
    EXPECT_TRUE(kept == texts[0] || kept == texts[1]); // never torn
}

} // namespace
