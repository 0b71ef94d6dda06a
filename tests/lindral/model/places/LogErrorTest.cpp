/*
 * Checks the bytes that LogError() appends to its file, the cutting of that file to a fixed size,
 * and its behaviour under threads, processes and missing folders. The fixtures replace the folder,
 * the clock and a hook inside the cut, all of which are process-wide, so an entry's exact text is
 * known in advance and each test must leave them reset. A typical test prepares the file, logs,
 * then compares the whole file with the expected bytes. The last fixture removes the folder
 * replacement again to check where the log lies by default.
 */
#include <model/places/LogError.h>

#include <model/places/Installation.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Takes the date as people write it and shifts it to what std::tm holds: months from 0 and years
// from 1900. The third of July 2001 becomes tm_mon 6 and tm_year 101.
std::tm local_time(int hour, int minute, int day, int month, int year)
{
    std::tm t{};
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    return t;
}

// LogError() takes the number of parameters and then the parameters themselves, so a list of
// run-time length needs one call for each size. Beyond three, the rest is dropped.
void log_with(int code, const std::vector<std::string>& params)
{
    switch (params.size()) {
    case 0:
        LogError(code, 0);
        break;
    case 1:
        LogError(code, 1, params[0]);
        break;
    case 2:
        LogError(code, 2, params[0], params[1]);
        break;
    default:
        LogError(code, 3, params[0], params[1], params[2]);
        break;
    }
}

// Binary mode keeps the "\r\n" of the entries as they are. A file that cannot be opened reads as
// empty.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces an existing file. The stream is a temporary, so it is closed and its bytes are written
// out by the end of the statement.
void write_file(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Bytes that differ from their neighbours, so that a cut in the wrong place shows.
std::string filler(std::size_t size)
{
    // The letters run from a to w and repeat after 23 bytes, so a cut that is off by 1 to 22 bytes
    // changes the text.
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = char('a' + i % 23);
    return text;
}

// The size is tested first because size() - n is unsigned: for a shorter text it would wrap round
// and substr would throw.
std::string last_bytes(const std::string& text, std::size_t n)
{
    return text.size() <= n ? text : text.substr(text.size() - n);
}

// The entry of code 11 at the fixture's time: exactly 50 bytes.
const std::string entry_11 = "09:05 03-07-2001 Error 011 : Connection lost. \r\n\r\n";

// Sends the log into a fresh temporary folder (its "log" folder not yet made) at a fixed time.
class LogErrorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lindral-log-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs the string's own buffer
        // and top is taken from it afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        top = pattern;
        folder = top + "/data/log";
        path = folder + "/lxError.log";
        // The function holds its own copy of the folder name and so does not depend on the
        // fixture.
        log_folder_source().install([f = folder] { return f; });
        set_time(local_time(9, 5, 3, 7, 2001));
    }

    // Resets the three replacements before the folder is deleted, since they would otherwise stay
    // in force for later tests. The error code keeps a failed removal from throwing.
    void TearDown() override
    {
        log_folder_source().install({});
        log_clock().install({});
        log_trim_hook().install({});
        std::error_code ignored;
        std::filesystem::remove_all(top, ignored);
    }

    static void set_time(const std::tm& when)
    {
        log_clock().install([when] { return when; });
    }

    std::string top;
    std::string folder;
    std::string path;
};

using LogErrorDeathTest = LogErrorTest;

} // namespace

// An entry is time, date, text, a blank and a line end, then a "<params: ...>" line if there are
// parameters, then an empty line. Parameters are joined by commas without quoting, so two empty
// ones give "<params: ,>". Codes 0, 36 and -1 have no text but are still logged, which leaves two
// blanks after the date.
TEST_F(LogErrorTest, EntryBytesForATableOfCodes)
{
    const struct
    {
        int code;
        std::tm when;
        std::vector<std::string> params;
        std::string want;
    } cases[] = {
        {1,
         local_time(9, 5, 3, 7, 2001),
         {},
         "09:05 03-07-2001 Error 001 : Tevo Automation not registered correctly. \r\n\r\n"},
        {7,
         local_time(9, 5, 3, 7, 2001),
         {"abc", "42"},
         "09:05 03-07-2001 Error 007 : Tevo connection error, time out. \r\n"
         "<params: abc,42>\r\n\r\n"},
        {10,
         local_time(23, 59, 31, 12, 1999),
         {"oqzstpext", "getX(\"a\")", "0xfffffff6"},
         "23:59 31-12-1999 Error 010 : Failed to execute function of dll. \r\n"
         "<params: oqzstpext,getX(\"a\"),0xfffffff6>\r\n\r\n"},
        {25,
         local_time(10, 10, 10, 10, 2010),
         {"/opt/lindral/lang/resLX30.txt"},
         "10:10 10-10-2010 Error 025 : Failed to find language file. \r\n"
         "<params: /opt/lindral/lang/resLX30.txt>\r\n\r\n"},
        {29,
         local_time(0, 0, 1, 1, 2024),
         {"source = a , destination = b "},
         "00:00 01-01-2024 Error 029 : Failed to create desktop shortcut to Lindral.exe. \r\n"
         "<params: source = a , destination = b >\r\n\r\n"},
        {32,
         local_time(12, 30, 28, 2, 2000),
         {"Access denied"},
         "12:30 28-02-2000 Warning 032 : Current user has no write authorization in registry. "
         "\r\n<params: Access denied>\r\n\r\n"},
        {35,
         local_time(7, 9, 9, 9, 2099),
         {"/opt/tw/rvw32.exe"},
         "07:09 09-09-2099 Warning 035 : TW pointed to not configured to be used in Central "
         "Deployment environment. \r\n<params: /opt/tw/rvw32.exe>\r\n\r\n"},
        {12,
         local_time(9, 5, 3, 7, 2001),
         {"", ""},
         "09:05 03-07-2001 Error 012 : Could not create COM object which evaluates your Tevo "
         "Configuration \r\n<params: ,>\r\n\r\n"},
        {0, local_time(9, 5, 3, 7, 2001), {}, "09:05 03-07-2001  \r\n\r\n"},
        {36, local_time(9, 5, 3, 7, 2001), {"x"}, "09:05 03-07-2001  \r\n<params: x>\r\n\r\n"},
        {-1, local_time(9, 5, 3, 7, 2001), {}, "09:05 03-07-2001  \r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Entries are appended, so the file must go before each row for the comparison to see one
        // entry.
        std::filesystem::remove(path);
        set_time(c.when);
        log_with(c.code, c.params);
        EXPECT_EQ(read_file(path), c.want);
    }
}

// Guards against a text placed at the wrong index: code 7 must start with "Error 007 : " and code
// 35 with "Warning 035 : ". Codes from 32 on are warnings.
TEST_F(LogErrorTest, EveryTextCarriesItsOwnNumber)
{
    for (int code = 1; code <= LogErrorCount; ++code) {
        SCOPED_TRACE(code);
        char number[8];
        std::snprintf(number, sizeof number, "%03d : ", code);
        const std::string want = std::string(code >= 32 ? "Warning " : "Error ") + number;
        EXPECT_EQ(std::string(ErrorText(code)).substr(0, want.size()), want);
    }
}

// Two folder levels are missing, data and log, and the first entry has to make both. The clock
// moves on by a minute, so the order of the entries shows in their times.
TEST_F(LogErrorTest, CreatesTheMissingFolderAndAppendsInOrder)
{
    ASSERT_FALSE(std::filesystem::exists(top + "/data"));
    LogError(11, 0);
    set_time(local_time(9, 6, 3, 7, 2001));
    LogError(8, 1, "second");
    EXPECT_EQ(read_file(path), entry_11 + "09:06 03-07-2001 Error 008 : Tevo connection error. \r\n"
                                          "<params: second>\r\n\r\n");
}

// An empty place, a relative one and the bare root are all refused. The working folder is moved to
// the empty top so that a file written to a relative path would land where the last check sees it.
TEST_F(LogErrorTest, WithoutALogPlaceNothingIsWritten)
{
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(top);
    for (const char* place : {"", "log/", "/"}) {
        SCOPED_TRACE(place);
        log_folder_source().install([place] { return std::string(place); });
        LogError(11, 0);
    }
    // Put back before the check, because TearDown deletes top and the process must not be left
    // standing in it.
    std::filesystem::current_path(saved);
    EXPECT_TRUE(std::filesystem::is_empty(top));
}

// The folder source logs an entry of its own while the first is still looking for its place. The
// inner call must not ask the source again, which would never end, so its entry is held and
// follows the outer one in the file.
TEST_F(LogErrorTest, EntryLoggedWhileFindingTheFolderIsKept)
{
    // As when the per-user data folder cannot be had and reports entry 30 itself.
    log_folder_source().install([this] {
        LogError(30, 0);
        return folder;
    });
    LogError(11, 0);
    EXPECT_EQ(read_file(path),
              entry_11 + "09:05 03-07-2001 Error 030 : Failed to retrieve Application Data path. "
                         "\r\n\r\n");
}

// The new entry adds 50 bytes, so the sizes sit around the limit: 102350 ends at exactly 102400
// and stays whole, while 102351 ends at 102401 and loses its first byte. The expected text is the
// tail of old contents and entry together, so the new entry itself is kept.
TEST_F(LogErrorTest, LogIsCutBackToItsLast102400Bytes)
{
    const std::size_t sizes[] = {0, 102350, 102351, 102399, 102400, 250000};
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        std::filesystem::create_directories(folder);
        const std::string old = filler(size);
        write_file(path, old);
        LogError(11, 0);
        const std::string log = read_file(path);
        EXPECT_EQ(log.size(), std::min<std::size_t>(size + entry_11.size(), LogFileLimit));
        // Compared as a truth value so that a failure does not print two texts of 100 KB.
        EXPECT_TRUE(log == last_bytes(old + entry_11, LogFileLimit));
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
}

// The cut is prepared in a ".tmp" file that replaces the log when finished, so a process that dies
// in between leaves the longer log intact. EXPECT_EXIT runs its block in a child process, and the
// hook installed there ends the child in the middle of the cut; the parent keeps its empty hook.
TEST_F(LogErrorDeathTest, DyingDuringTheCutLeavesTheLogWhole)
{
    std::filesystem::create_directories(folder);
    // With the entry's 50 bytes the log reaches 102449 bytes, which is above the limit and makes
    // the cut happen.
    const std::string old = filler(102399);
    write_file(path, old);
    EXPECT_EXIT(
        {
            log_trim_hook().install([] { ::_exit(3); });
            LogError(11, 0);
        },
        ::testing::ExitedWithCode(3), "");
    // The log is the old file with the new entry, whole; the cut was never put in its place.
    EXPECT_TRUE(read_file(path) == old + entry_11);
    // The leftover proves that the child had reached the cut; without it the whole log above would
    // show nothing.
    ASSERT_TRUE(std::filesystem::exists(path + ".tmp"));

    // The next entry cuts the log as usual, over the leftover.
    write_file(path + ".tmp", "half a cut");
    // The log now holds 102399 + 50 + 50 bytes, of which the last 102400 must remain. The old
    // ".tmp" contents must be overwritten and not added to.
    LogError(11, 0);
    EXPECT_TRUE(read_file(path) == last_bytes(old + entry_11 + entry_11, LogFileLimit));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// Blanks go at the end of each argument, inside the quotes for a quoted one, while leading blanks
// stay. A doubled quote belongs to the argument and does not end it, so in f("""  ") the two
// blanks still lie inside and the result is f(""""). A text without a call in it comes back
// unchanged, blanks included.
TEST(LogErrorCallTextTest, EveryArgumentLosesItsTrailingBlanks)
{
    const struct
    {
        const char* in;
        const char* want;
    } cases[] = {
        {"getX(\"abc   \",\"     \")", "getX(\"abc\",\"\")"},
        {"getCompanyDesc(5, \"    \")", "getCompanyDesc(5, \"\")"},
        {"f(\"a\"\"b  \",\"  lead\")", "f(\"a\"\"b\",\"  lead\")"},
        {"f(\"\"\"  \")", "f(\"\"\"\")"},
        {"f(1  ,2 )", "f(1,2)"},
        {"f()", "f()"},
        {"no call   ", "no call   "},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(TrimCallText(c.in), c.want);
    }
}

// LogError() trims the call itself, so callers can pass it with its padded outputs. Untrimmed, the
// 15800 blanks would be in both entries, and a handful of those would push everything else out of
// the log.
TEST_F(LogErrorTest, FailedCallEntryHoldsTheCallWithoutItsBlankOutputs)
{
    // An answer output of 15000 blanks and an error output of 300, as the query links send them.
    const std::string call = "getAnswer(\"abc\",\"dataset" + std::string(500, ' ') + "\",\"" +
                             std::string(15000, ' ') + "\",\"" + std::string(300, ' ') + "\")";
    LogError(7, 2, "oqzstpext", call);
    LogError(10, 3, "oqzstpext", call, "0xfffffff6");
    EXPECT_EQ(read_file(path),
              "09:05 03-07-2001 Error 007 : Tevo connection error, time out. \r\n"
              "<params: oqzstpext,getAnswer(\"abc\",\"dataset\",\"\",\"\")>\r\n\r\n"
              "09:05 03-07-2001 Error 010 : Failed to execute function of dll. \r\n"
              "<params: oqzstpext,getAnswer(\"abc\",\"dataset\",\"\",\"\"),0xfffffff6>\r\n\r\n");
}

// Four threads write 100 entries each. At no more than 72 bytes an entry the log stays below 28800
// bytes, so no cut takes place and all 400 must be found.
TEST_F(LogErrorTest, EntriesOfSeveralThreadsStayWhole)
{
    constexpr int threads = 4;
    constexpr int entries = 100;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([t] {
            for (int n = 0; n < entries; ++n)
                LogError(8, 1, std::to_string(t) + "-" + std::to_string(n));
        });
    }
    for (auto& writer : writers)
        writer.join();

    // Each thread's entries, in its order, and nothing but whole entries.
    std::string log = read_file(path);
    // Holds for each thread the number its next entry must carry, which checks the order within a
    // thread while the threads may mix freely.
    std::vector<int> next(threads, 0);
    const std::string head = "09:05 03-07-2001 Error 008 : Tevo connection error. \r\n<params: ";
    int count = 0;
    while (!log.empty()) {
        ASSERT_EQ(log.compare(0, head.size(), head), 0) << "at entry " << count;
        const std::size_t end = log.find(">\r\n\r\n");
        ASSERT_NE(end, std::string::npos);
        const std::string param = log.substr(head.size(), end - head.size());
        const int t = std::stoi(param.substr(0, param.find('-')));
        // Checked before t is used as an index, since a damaged entry could yield any number.
        ASSERT_TRUE(t >= 0 && t < threads);
        EXPECT_EQ(param, std::to_string(t) + "-" + std::to_string(next[t]));
        ++next[t];
        ++count;
        // The 5 is the length of ">\r\n\r\n", so the next entry starts at the front of the text
        // again.
        log.erase(0, end + 5);
    }
    EXPECT_EQ(count, threads * entries);
}

// If one process replaced the log while the other appended to the old file, that entry would
// vanish. The 300 entries take at most 74 bytes each, about 22 KB, so they all fit in the part
// that is kept, and a missing one was lost and not cut off.
TEST_F(LogErrorTest, TwoProcessesCuttingTheLogLoseNoEntry)
{
    // A full log: every entry of either process is followed by a cut.
    std::filesystem::create_directories(folder);
    write_file(path, filler(LogFileLimit));
    constexpr int entries = 150;
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        // The child leaves through _exit and so never reaches the checks or TearDown, which would
        // delete the folder while the other process still writes to it.
        if (child == 0) {
            // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
            // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
            for (int n = 0; n < entries; ++n)
                LogError(8, 1, "p" + std::to_string(p) + "-" + std::to_string(n));
#pragma GCC diagnostic pop
            ::_exit(0);
        }
        children.push_back(child);
    }
    // Both children must have ended before the log is read; the exit status also shows that
    // neither of them crashed.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string log = read_file(path);
    EXPECT_EQ(log.size(), LogFileLimit);
    for (int p = 0; p < 2; ++p) {
        for (int n = 0; n < entries; ++n) {
            // The closing bracket is part of the search text, so "p0-1" is not taken as found
            // because "p0-10" is there.
            const std::string param =
                "<params: p" + std::to_string(p) + "-" + std::to_string(n) + ">\r\n";
            EXPECT_NE(log.find(param), std::string::npos) << param;
        }
    }
}

// The log in its real place: the per-user data folder of a central installation.
class LogErrorPlaceTest : public LogErrorTest
{
protected:
    void SetUp() override
    {
        LogErrorTest::SetUp();
        // Undoes the replacement made by the base fixture, so that the log looks for its own place
        // again.
        log_folder_source().install({});
        // The old values are saved before any is changed. A variable that is not set is saved as
        // empty, and TearDown removes the empty ones again.
        for (const char* name :
             {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "LINDRAL_REGISTRY_DIR"})
            saved.emplace_back(name, std::getenv(name) ? std::getenv(name) : "");
        ::setenv("HOME", (top + "/home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (top + "/data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (top + "/config").c_str(), 1);
        ::setenv("LINDRAL_REGISTRY_DIR", (top + "/registry").c_str(), 1);
        SetRootFolder(top + "/install");
        // Facts worked out under the old variables and root must not carry over into the test.
        forget_installation_facts();
    }

    void TearDown() override
    {
        // The root and the variables are put back before the base TearDown deletes the folders
        // they point to.
        SetRootFolder("");
        forget_installation_facts();
        for (const auto& [name, value] : saved) {
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        }
        LogErrorTest::TearDown();
    }

    std::vector<std::pair<std::string, std::string>> saved;
};

// The clock of the base fixture is still in force, so the entry has the same fixed bytes as in the
// other tests.
TEST_F(LogErrorPlaceTest, LogGoesToTheUsersLogFolder)
{
    LogError(11, 0);
    EXPECT_EQ(read_file(top + "/data/lindral/log/lxError.log"), entry_11);
}

// A file takes the place of the data folder, so neither the entry nor the entry 30 it sets off has
// anywhere to go. The whole tree below top is searched, since a wrong fallback could land in any
// folder there.
TEST_F(LogErrorPlaceTest, WithoutAUserDataFolderNothingIsWritten)
{
    write_file(top + "/data", "a file where the data folder should be");
    LogError(11, 0); // the data folder reports entry 30 while the log looks for its place
    for (const auto& item : std::filesystem::recursive_directory_iterator(top))
        EXPECT_NE(item.path().filename(), "lxError.log") << item.path();
    // This is the path that an empty data folder name followed by "/log" would give.
    EXPECT_FALSE(std::filesystem::exists("/log/lxError.log"));
}
