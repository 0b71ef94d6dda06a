#include <platform/IniFile.h>

#include <support/PlatformFixture.h>

#include <QLockFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class IniFileTest : public PlatformFixture
{
protected:
    std::string file() const { return top + "/data/Lindral.ini"; }

    std::string read(const char* section, const char* key, std::size_t buffer = 260)
    {
        return IniFile::GetPrivateProfileString(section, key, "<default>", buffer, file());
    }
};

TEST_F(IniFileTest, MissingFileSectionOrKeyGiveTheDefault)
{
    EXPECT_EQ(read("Settings", "LastDocName"), "<default>"); // no file at all
    EXPECT_EQ(IniFile::GetPrivateProfileInt("Settings", "LindralClosedCorrectly", 0, file()), 0);

    write_file(file(), "[Settings]\nLastDocName=plan.lxd\nEmpty=\n[Other]\nKey=x\n");
    const struct
    {
        const char* section;
        const char* key;
        const char* want;
    } cases[] = {
        {"Settings", "LastDocName", "plan.lxd"},
        {"Settings", "First Time", "<default>"}, // missing key
        {"Options", "LastDocName", "<default>"}, // missing section
        {"Other", "LastDocName", "<default>"},   // the key is in another section
        {"Settings", "Key", "<default>"},
        {"Settings", "Empty", ""}, // present and empty: not the default
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " / " + c.key);
        EXPECT_EQ(read(c.section, c.key), c.want);
    }
    // Trailing blanks of a default are dropped, as the Windows call did.
    EXPECT_EQ(IniFile::GetPrivateProfileString("Settings", "Nope", "dflt  ", 260, file()), "dflt");
}

TEST_F(IniFileTest, ValuesAreTrimmedAndLoseOnePairOfQuotes)
{
    const struct
    {
        const char* line;
        const char* want;
    } cases[] = {
        {"Key=plain", "plain"},
        {"Key=  a b \t ", "a b"},
        {"  key  =  spaced key", "spaced key"},
        {"Key=\"quoted\"", "quoted"},
        {"Key=  \" padded \"  ", " padded "},
        {"Key='single'", "single"},
        {"Key=\"\"", ""},
        {"Key=\"\"twice\"\"", "\"twice\""},
        {"Key=\"mismatched'", "\"mismatched'"},
        {"Key=\"", "\""},
        {"Key=a=b", "a=b"},
        {"Key=c:\\Program Files\\Lindral", "c:\\Program Files\\Lindral"},
        {"Key=windows line\r", "windows line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        write_file(file(), std::string("; comment\r\n[Settings]\r\n") + c.line + "\n");
        EXPECT_EQ(read("Settings", "Key"), c.want);
    }
}

TEST_F(IniFileTest, SectionsAndKeysMatchIgnoringCase)
{
    write_file(file(), "\xEF\xBB\xBF[Settings]\nLastDocName=a\n[ Spaced ]\nx=b\n;Key=comment\n");
    const struct
    {
        const char* section;
        const char* key;
        const char* want;
    } cases[] = {
        {"SETTINGS", "lastdocname", "a"},
        {"settings", "LASTDOCNAME", "a"},
        {" Settings ", " LastDocName ", "a"},
        {"spaced", "X", "b"},
        {"Spaced", ";Key", "<default>"}, // a comment is no key
        {"Sett\xC3\xAFngs", "LastDocName", "<default>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " / " + c.key);
        EXPECT_EQ(read(c.section, c.key), c.want);
    }
}

TEST_F(IniFileTest, ValuesAreCutToTheBufferLessOne)
{
    write_file(file(), "[S]\nk=abcdef\nlong=" + std::string(600, 'x') +
                           "\nu=a\xC3\xA4"
                           "b\n");
    const struct
    {
        const char* key;
        std::size_t buffer;
        std::string want;
    } cases[] = {
        {"k", 7, "abcdef"},
        {"k", 6, "abcde"},
        {"k", 1, ""},
        {"k", 0, ""},
        {"long", 260, std::string(259, 'x')},
        {"u", 4, "a\xC3\xA4"},
        {"u", 3, "a"},         // the cut would split the two-byte character
        {"missing", 4, "<de"}, // the default is bounded too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " in " + std::to_string(c.buffer));
        EXPECT_EQ(read("S", c.key, c.buffer), c.want);
    }
}

TEST_F(IniFileTest, IntsTakeTheLeadingDecimalNumber)
{
    const struct
    {
        const char* value;
        int want;
    } cases[] = {
        {"1", 1},
        {"42", 42},
        {"-7", -7},
        {"+3", 3},
        {" 5 ", 5},
        {"12abc", 12},
        {"abc", 0},
        {"0x10", 0},
        {"\"8\"", 8},
        {"", -99},
        {"2147483647", 2147483647},
        {"4294967295", -1},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        write_file(file(), std::string("[Settings]\nN=") + c.value + "\n");
        EXPECT_EQ(IniFile::GetPrivateProfileInt("Settings", "N", -99, file()), c.want);
    }
    EXPECT_EQ(IniFile::GetPrivateProfileInt("Settings", "Missing", -99, file()), -99);
}

TEST_F(IniFileTest, AWriteChangesOneLineAndKeepsTheRest)
{
    const auto text = [](const char* docname_line) {
        return std::string("; Lindral user settings\n"
                           "\n"
                           "[Settings]\n") +
               docname_line +
               "\n"
               "# another comment\n"
               "First Time=0\n"
               "\n"
               "[settings2]\n"
               "LastDocName=untouched\n";
    };
    write_file(file(), text("LastDocName = /home/u/old.lxd"));
    ASSERT_TRUE(
        IniFile::WritePrivateProfileString("SETTINGS", "lastdocname", "/home/u/new.lxd", file()));
    const std::string want = text("LastDocName=/home/u/new.lxd"); // spelled as the file had it
    EXPECT_EQ(read_file(file()), want);
}

TEST_F(IniFileTest, AWriteAddsMissingKeysSectionsAndFiles)
{
    ASSERT_TRUE(
        IniFile::WritePrivateProfileString("Settings", "LindralClosedCorrectly", "0", file()));
    EXPECT_EQ(read_file(file()), "[Settings]\nLindralClosedCorrectly=0\n");

    write_file(file(), "[Settings]\r\nA=1\r\n; trailing comment\r\n\r\n[Next]\r\nB=2");
    ASSERT_TRUE(IniFile::WritePrivateProfileString("settings", "First Time", "0", file()));
    ASSERT_TRUE(IniFile::WritePrivateProfileString("New", "C", "3", file()));
    EXPECT_EQ(read_file(file()), "[Settings]\nA=1\nFirst Time=0\n; trailing comment\n\n"
                                 "[Next]\nB=2\n\n[New]\nC=3\n");
    EXPECT_FALSE(std::filesystem::exists(file() + ".lock"));
    EXPECT_EQ(IniFile::GetPrivateProfileInt("Settings", "First Time", 5, file()), 0);
}

// A write of the value the file holds keeps the very file (an atomic replace makes a new one);
// any other value, or a key spelled another way, replaces it.
TEST_F(IniFileTest, AWriteOfTheValueTheFileHoldsLeavesTheFileInPlace)
{
    const auto inode = [this] {
        struct stat status = {};
        EXPECT_EQ(::stat(file().c_str(), &status), 0);
        return status.st_ino;
    };
    const std::string text = "[Settings]\nFirst Time=0\nLastDocName=/srv/plan.lxd\n";
    write_file(file(), text);
    const ino_t first = inode();
    ASSERT_TRUE(IniFile::WritePrivateProfileString("settings", "first time", "0", file()));
    ASSERT_TRUE(
        IniFile::WritePrivateProfileString("Settings", "LastDocName", "/srv/plan.lxd", file()));
    EXPECT_EQ(inode(), first);
    EXPECT_EQ(read_file(file()), text);

    write_file(file(), "[Settings]\nFirst Time = 0\n");
    const ino_t spaced = inode();
    ASSERT_TRUE(IniFile::WritePrivateProfileString("Settings", "First Time", "0", file()));
    EXPECT_NE(inode(), spaced);
    EXPECT_EQ(read_file(file()), "[Settings]\nFirst Time=0\n");
    const ino_t rewritten = inode();
    ASSERT_TRUE(IniFile::WritePrivateProfileString("Settings", "First Time", "1", file()));
    EXPECT_NE(inode(), rewritten);
    EXPECT_EQ(read_file(file()), "[Settings]\nFirst Time=1\n");
}

// A write of the value the file holds is done without waiting for another writer's lock: the
// file already says what the write would make it say.
TEST_F(IniFileTest, AWriteOfTheValueTheFileHoldsNeedsNoLock)
{
    const std::string text = "[Settings]\nLastDocName=/srv/plan.lxd\n";
    write_file(file(), text);
    // Another writer's lock, as every writer of the file takes it.
    QLockFile other(QString::fromStdString(file() + ".lock"));
    ASSERT_TRUE(other.tryLock(1000));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(
        IniFile::WritePrivateProfileString("Settings", "LastDocName", "/srv/plan.lxd", file()));
    // A writer that waits for the lock gives up only after seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(read_file(file()), text);
}

TEST_F(IniFileTest, RefusedWritesLeaveTheFileAlone)
{
    write_file(file(), "[Settings]\nA=1\n");
    const struct
    {
        const char* section;
        const char* key;
        const char* value;
        std::string path;
    } cases[] = {
        {"Settings", "A", "two\nB=injected", file()},
        {"Settings", "A\r", "2", file()},
        {"Settings]\n[Other", "A", "2", file()},
        // Keys that would read back as a comment, a section or another key.
        {"Settings", ";A", "comment", file()},
        {"Settings", "  ;A", "comment after blanks", file()},
        {"Settings", "#A", "hash comment", file()},
        {"Settings", "[Other]", "section", file()},
        {"Settings", "[A", "broken section", file()},
        {"Settings", "A=B", "key with equals", file()},
        {"Settings", "A=", "key ending in equals", file()},
        {"Settings",
         "\xEF\xBB\xBF"
         "A",
         "key after a byte-order mark", file()},
        {"Settings", "A", "2", top + "/no such folder/Lindral.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_FALSE(IniFile::WritePrivateProfileString(c.section, c.key, c.value, c.path));
        EXPECT_EQ(read_file(file()), "[Settings]\nA=1\n");
    }
    EXPECT_FALSE(std::filesystem::exists(top + "/no such folder"));
}

} // namespace

TEST_F(IniFileTest, AWriterWaitsItsTurnBehindAProcessThatSavesBackToBack)
{
    // The parent's writes need no more than a few of the other's saves each: with a lock that
    // only retries ever later, a process that saves back to back takes it again and again.
    // A file large enough that the other holds the lock nearly all the time.
    std::string big = "[Filler]\n";
    for (int i = 0; i < 20000; ++i)
        big += "key" + std::to_string(i) + "=some value of a user setting\n";
    write_file(file(), big);
    ASSERT_TRUE(IniFile::WritePrivateProfileString("Race", "start", "1", file()));
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(12);
        for (int i = 0; std::chrono::steady_clock::now() < end; ++i)
            static_cast<void>(
                IniFile::WritePrivateProfileString("Race", "child", std::to_string(i), file()));
        ::_exit(0);
    }
    // Let the other process get going.
    while (read("Race", "child") == "<default>")
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A lock that only retries ever later (0.1, 0.3, 0.7, 1.5, 3.1 s ...) comes back when the
    // other holds it again; behind the turnstile a write waits for one of the other's saves.
    const int writes = 20;
    bool all_written = true;
    std::chrono::milliseconds longest{0};
    for (int i = 0; i < writes; ++i) {
        const auto start = std::chrono::steady_clock::now();
        all_written =
            IniFile::WritePrivateProfileString("Race", "parent" + std::to_string(i), "x", file()) &&
            all_written;
        longest = std::max(longest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(all_written);
    EXPECT_LT(longest.count(), 1000) << "a write waited " << longest.count() << " ms";
    for (int i = 0; i < writes; ++i)
        EXPECT_EQ(read("Race", ("parent" + std::to_string(i)).c_str()), "x") << i;
}
