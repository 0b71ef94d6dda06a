/*
 * Checks where the program looks for its folders and how its file operations answer. The folder
 * tests set environment variables or write small files below the fixture's own directory, then
 * compare the paths given; since variables change within a test, each answer must follow the
 * environment of the moment. The file test runs one sequence of operations on real files, in which
 * later steps build on what earlier ones left behind.
 */
#include <platform/Folders.h>

#include <support/PlatformFixture.h>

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
    // The functions are stored and called only in the loop. The root was set with a slash at its
    // end and is expected without one.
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
    // The defaults were already given once in this process, so an answer kept from before would
    // fail here. $HOME in the file is replaced by the home folder.
    EXPECT_EQ(Folders::documents_folder(), top + "/home/Papers");
    EXPECT_EQ(Folders::desktop_folder(), top + "/home/Table");
}

TEST_F(FoldersTest, ProgramFolderIsThatOfTheRunningProgramAndItsParentTheRoot)
{
    ::unsetenv("LINDRAL_ROOT");
    // readlink writes no terminating zero. The zeroed buffer, with one byte held back, supplies
    // it.
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string program = std::filesystem::path(self).parent_path().string();
    EXPECT_EQ(Folders::program_folder(), program);
    // For a program /x/bin/test the program folder is /x/bin and the root /x.
    EXPECT_EQ(Folders::install_root(), std::filesystem::path(program).parent_path().string());

    ::setenv("LINDRAL_PROGRAM_DIR", (top + "/T/bin").c_str(), 1);
    // The variable takes precedence over the running program's own place, and the root follows it:
    // T/bin gives T.
    EXPECT_EQ(Folders::program_folder(), top + "/T/bin");
    EXPECT_EQ(Folders::install_root(), top + "/T");
    ::setenv("LINDRAL_ROOT", (top + "/elsewhere").c_str(), 1);
    // A root named directly wins over the one derived from the program folder.
    EXPECT_EQ(Folders::install_root(), top + "/elsewhere");
}

// The machine's writable files stay out of an installed prefix's bin/ and share/: /etc and
// /var for a system prefix, etc/ and var/ in any other prefix; a root laid out otherwise (the
// build tree, a folder the environment names) keeps them where the platform kept them.
TEST_F(FoldersTest, MachineFilesLieInTheWritablePlacesOfTheRootsLayout)
{
    // The space and the letter outside ASCII must come through the path handling unchanged.
    const std::string prefix = top + "/prefix ü";
    // The share/lindral folder makes this root an installed prefix. The build folder has just a
    // bin, so its files stay directly below it.
    std::filesystem::create_directories(prefix + "/share/lindral");
    std::filesystem::create_directories(top + "/build/bin");
    // The trailing slash of /usr/local/ makes no difference, and an empty root gives empty folders
    // instead of paths that start at "/".
    const struct
    {
        std::string root;
        std::string settings; // the machine ini file's folder
        std::string state;    // the machine hive's folder
    } cases[] = {
        {"/usr", "/etc/lindral", "/var/lib/lindral"},
        {"/usr/local/", "/etc/lindral", "/var/lib/lindral"},
        {prefix, prefix + "/etc/lindral", prefix + "/var/lib/lindral"},
        {top + "/build", top + "/build", top + "/build/registry"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        EXPECT_EQ(Folders::machine_settings_folder(c.root), c.settings);
        EXPECT_EQ(Folders::machine_state_folder(c.root), c.state);
    }
    // The machine hive follows the installation root, unless its own variable moves it.
    ::setenv("LINDRAL_ROOT", prefix.c_str(), 1);
    EXPECT_EQ(Registry::hive_file(HKEY_LOCAL_MACHINE), prefix + "/var/lib/lindral/machine.reg");
    ::setenv("LINDRAL_REGISTRY_DIR", (top + "/elsewhere").c_str(), 1);
    // The variable moves only the folder; the file name stays machine.reg.
    EXPECT_EQ(Registry::hive_file(HKEY_LOCAL_MACHINE), top + "/elsewhere/machine.reg");
}

TEST_F(FoldersTest, ComputerNameIsTheHostNameWithoutDomain)
{
    // A host name cut to fit may come without its terminating zero, so the last byte of the zeroed
    // buffer is held back.
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const std::string name = Folders::computer_name();
    EXPECT_FALSE(name.empty());
    // "box.example.org" gives "box". Without a dot, find returns npos and substr keeps the whole
    // name.
    EXPECT_EQ(name, std::string(host).substr(0, std::string(host).find('.')));
}

TEST_F(FoldersTest, FileHelpersBehaveAsTheWindowsCalls)
{
    const std::string a = top + "/a";
    const std::string file = top + "/a/f.txt";
    const std::string copy = top + "/a/g.txt";
    write_file(top + "/seed.txt", "one");

    // The order of the steps is part of the test: a/b/c, for instance, cannot be made while a is
    // missing, and is made later by the call that creates every level. Mind the last argument:
    // true makes copy_file refuse an existing target, but lets move_file replace it.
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
        // The loop goes on after a mismatch, so one wrong step can make later ones fail as well;
        // the first one reported is the one to look at.
        EXPECT_EQ(s.call(), s.want);
    }
    // What the steps leave: b lives on as renamed, the copy was moved onto the file, and the file
    // was then deleted. The seed was only ever copied from, so it is still there.
    EXPECT_TRUE(Folders::is_folder(a + "/renamed"));
    EXPECT_FALSE(Folders::exists(a + "/b"));
    EXPECT_FALSE(Folders::exists(copy));
    EXPECT_FALSE(Folders::exists(file));
    EXPECT_TRUE(Folders::exists(top + "/seed.txt"));
    EXPECT_FALSE(Folders::is_folder(top + "/seed.txt"));
}

} // namespace
