// The file helpers: verbatim reads, atomic replacement, existence checks and safe file names.
#include <platform/Files.h>

#include <support/PlatformFixture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using FilesTest = PlatformFixture;

TEST_F(FilesTest, FilesAreReadVerbatim)
{
    const struct
    {
        const char* what;
        std::string content;
    } cases[] = {
        {"lines", "first line\nsecond line\n"},
        {"CR LF and no last line end", "a\r\nb\r\nc"},
        {"a long line", std::string(5000, 'x') + "\n"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(top + "/file.txt", c.content);
        EXPECT_EQ(ReadFileToString(top + "/file.txt"), c.content);
    }
    // A missing file reads like an empty one, so a caller who must tell them apart has to ask
    // FileExists.
    EXPECT_EQ(ReadFileToString(top + "/missing.txt"), "");
}

TEST_F(FilesTest, WritingReplacesTheFileOrLeavesItWhole)
{
    const std::string path = top + "/out.txt";
    ASSERT_TRUE(WriteStringToFile("one\ntwo", path));
    EXPECT_EQ(read_file(path), "one\ntwo");
    // Empty content is a valid write: it leaves an empty file, not the old text.
    ASSERT_TRUE(WriteStringToFile("", path));
    EXPECT_EQ(read_file(path), "");

    // Missing parent folders are not created; the write fails instead.
    EXPECT_FALSE(WriteStringToFile("x", top + "/no/such/folder/out.txt"));
    std::filesystem::create_directories(top + "/a folder");
    write_file(top + "/a folder/keep", "");
    EXPECT_FALSE(WriteStringToFile("x", top + "/a folder")); // a folder is not replaced
    EXPECT_TRUE(std::filesystem::is_directory(top + "/a folder"));
    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(top))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(FilesTest, ExistenceOfFilesAndFolders)
{
    write_file(top + "/file", "");
    const struct
    {
        std::string path;
        bool file;
        bool folder;
    } cases[] = {
        {top + "/file", true, false},
        {top + "/home", true, true},
        {top + "/none", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // FileExists is true for a folder as well, as the "/home" row shows; only DirectoryExists
        // tells the two apart.
        EXPECT_EQ(FileExists(c.path), c.file);
        EXPECT_EQ(DirectoryExists(c.path), c.folder);
    }
}

TEST_F(FilesTest, SafeFileNamesStayInsideTheirFolder)
{
    // An unsafe byte becomes '%' and two capital hexadecimal digits, so '/' (0x2F) gives "%2F".
    // Dots are escaped only when the whole name is "." or "..", which would mean a folder; "..."
    // stays. The empty name becomes a lone "%", which cannot clash because a real '%' turns into
    // "%25".
    const struct
    {
        std::string in;
        std::string want;
    } cases[] = {
        {"jdoe", "jdoe"},
        {"../../etc/passwd", "..%2F..%2Fetc%2Fpasswd"},
        {"dom\\user", "dom%5Cuser"},
        {"..", "%2E%2E"},
        {".", "%2E"},
        {"", "%"},
        {std::string("a\0b", 3), "a%00b"},
        {"line\nbreak", "line%0Abreak"},
        {"del\x7f", "del%7F"},
        {"Müller", "Müller"},
        {"a_b", "a_b"},
        {"...", "..."},
        {"100%", "100%25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(SafeFileName(c.in), c.want);
    }
}

// A process id that no process has now: a child that has ended and been reaped.
pid_t ended_process()
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    // Reaping is what frees the id: a child that has ended but was not waited for still occupies
    // it as a zombie.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST_F(FilesTest, AWriteRemovesTheTemporaryFilesThatKilledWritersLeftInItsFolder)
{
    const std::string folder = top + "/data/cache";
    // A folder whose name has the form of a temporary file; the clean-up may remove files only.
    std::filesystem::create_directories(folder + "/sub.tmp1_1");
    const std::string dead = std::to_string(ended_process());
    const std::string living = std::to_string(::getppid());
    const std::string ours = std::to_string(::getpid());
    // A leftover is removed only if its name ends in ".tmp", a process id, "_" and a number, and
    // that process is gone. The kept rows each break one of these conditions: a living writer, no
    // number, a misplaced "_", or a letter too many.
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

    // One write to menu.txt must clear the leftovers of other targets in the folder too, such as
    // "other file.tmp...".
    ASSERT_TRUE(WriteStringToFile("new", folder + "/menu.txt"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::filesystem::exists(folder + "/" + c.name), c.kept);
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/sub.tmp1_1")); // not a file of ours
    EXPECT_EQ(read_file(folder + "/menu.txt"), "new");
}

TEST_F(FilesTest, WritersKilledDuringAWriteLeaveNoTemporaryFileForLong)
{
    const std::string folder = top + "/data/kills";
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/settings.txt";
    // Two texts of 4 MiB, each of a single letter: large enough for a kill to land during a write,
    // and a mixture of old and new would show at once.
    const std::string texts[] = {std::string(4 << 20, 'a'), std::string(4 << 20, 'b')};
    ASSERT_TRUE(WriteStringToFile(texts[0], target));
    // The delay before the kill grows by 3 ms per round, from 2 ms to 35 ms, so that the twelve
    // kills strike at different points of the child's work.
    for (int round = 0; round < 12; ++round) {
        // The child's byte on this pipe starts the clock: the delay is counted from when it is
        // about to write, not from the fork.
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
                if (!WriteStringToFile(texts[i % 2], target))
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
        // Reaps the killed child, so that its id no longer belongs to a process when a later write
        // looks for abandoned files.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    }
    // The next write of another process into the folder clears what the killed ones left.
    std::fflush(nullptr);
    const pid_t writer = ::fork();
    ASSERT_NE(writer, -1);
    if (writer == 0)
        ::_exit(WriteStringToFile("x", folder + "/another.txt") ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Only the two targets may remain; a temporary file from one of the twelve killed writers
    // would show up as an extra name.
    EXPECT_EQ(names, (std::vector<std::string>{"another.txt", "settings.txt"}));
    const std::string kept = read_file(target);
    EXPECT_TRUE(kept == texts[0] || kept == texts[1]); // never torn
}

// A file may hold a password: a new version keeps the old one's permissions, and a new file gets
// the mode asked for (less the umask).
TEST_F(FilesTest, WritingKeepsTheModeOfTheFileItReplaces)
{
    // Fixes the umask, so that the expected modes do not depend on the caller's: a new file asked
    // for with 0666 gets 0666 & ~022 = 0644.
    const mode_t umask_before = ::umask(022);
    // An existing file's mode wins in both directions: 0600 stays although 0666 is asked for, and
    // 0640 stays although 0600 is.
    const struct
    {
        const char* what;
        int existing; // -1: no file yet
        unsigned asked;
        int want;
    } cases[] = {
        {"owner only", 0600, 0666, 0600},
        {"group may read", 0640, 0600, 0640},
        {"executable", 0755, 0666, 0755},
        {"new, default", -1, 0666, 0644},
        {"new, owner only", -1, 0600, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = top + "/kept.txt";
        std::filesystem::remove(path);
        if (c.existing >= 0) {
            write_file(path, "old");
            // chmod is not subject to the umask, so the old file has exactly the mode of the table
            // row.
            ASSERT_EQ(::chmod(path.c_str(), mode_t(c.existing)), 0);
        }
        ASSERT_TRUE(WriteStringToFile("new", path, c.asked));
        struct stat status = {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        // The mask 07777 drops the file type bits that st_mode also carries.
        EXPECT_EQ(int(status.st_mode & 07777), c.want);
        EXPECT_EQ(read_file(path), "new");
    }
    ::umask(umask_before);
}

// Writing through a link replaces its final target in the target's own folder; the link stays.
TEST_F(FilesTest, WritingThroughASymbolicLinkReplacesItsTarget)
{
    namespace fs = std::filesystem;
    fs::create_directories(top + "/real");
    fs::create_directories(top + "/links");
    write_file(top + "/real/a.txt", "old");
    // The order of the rows matters: "chain" points to "abs", which the first row creates. A
    // relative target counts from the link's own folder, so "../real/a.txt" in links leads to
    // real/a.txt. The last row points to a file that does not exist, and the write must create it.
    const struct
    {
        const char* what;
        std::string link, points_to, target;
    } cases[] = {
        {"absolute", top + "/links/abs", top + "/real/a.txt", top + "/real/a.txt"},
        {"relative", top + "/links/rel", "../real/a.txt", top + "/real/a.txt"},
        {"to a link", top + "/links/chain", "abs", top + "/real/a.txt"},
        {"to no file yet", top + "/links/new", "../real/new.txt", top + "/real/new.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_symlink(c.points_to, c.link);
        ASSERT_TRUE(WriteStringToFile(std::string("via ") + c.what, c.link));
        EXPECT_TRUE(fs::is_symlink(c.link));
        // The link must keep its stored text as well; replacing the link by a new one to the same
        // file would not do.
        EXPECT_EQ(fs::read_symlink(c.link).string(), c.points_to);
        EXPECT_EQ(read_file(c.target), std::string("via ") + c.what);
    }
    // A loop of links names no file: nothing is written.
    fs::create_symlink("loop2", top + "/links/loop1");
    fs::create_symlink("loop1", top + "/links/loop2");
    EXPECT_FALSE(WriteStringToFile("x", top + "/links/loop1"));
    EXPECT_TRUE(fs::is_symlink(top + "/links/loop1"));
    // Looks in both folders, since a temporary file could have been left beside the link as well
    // as beside its target.
    for (const char* folder : {"/real", "/links"})
        for (const auto& entry : fs::directory_iterator(top + folder))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
                << entry.path();
}

// Two names that map to the same safe name would share one file. "a/b" gives "a%2Fb", so the
// literal name "a%2Fb" has to become "a%252Fb".
TEST_F(FilesTest, SafeFileNamesOfDifferentNamesDiffer)
{
    // Names that an escape with "_" (or an unescaped "%") would have merged.
    const std::string names[] = {"a/b",  "a_b",   "a\\b", "a%2Fb", "a%b", "a%%b", "",  "_",
                                 "%",    ".",     "..",    "__",    "%2E", "%2E%2E", "a\nb",
                                 std::string("a\0b", 3), "a%0Ab", "a%00b"};
    std::set<std::string> seen;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string safe = SafeFileName(name);
        // insert reports false in second when the set already holds the string, that is, when an
        // earlier name gave the same result.
        EXPECT_TRUE(seen.insert(safe).second) << safe;
        EXPECT_EQ(safe.find('/'), std::string::npos);
        EXPECT_NE(safe, ".");
        EXPECT_NE(safe, "..");
    }
}

} // namespace
