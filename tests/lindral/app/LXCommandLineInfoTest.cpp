// The command line: the program's own switches, the registration switches in any letter case,
// the standard ones, file names, and the complete sign-on.
#include <app/LXCommandLineInfo.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LXCommandLineInfoTest, SwitchValuesLoseTheirQuotes)
{
    const struct
    {
        const char* arg;
        std::string LXCommandLineInfo::*field;
        const char* want;
    } cases[] = {
        {"/usr:\"a\"b", &LXCommandLineInfo::user, "ab"},
        {"-com:\"100\"", &LXCommandLineInfo::company, "100"},
        {"-ver:2", &LXCommandLineInfo::version, "2"},
        {"-prj:M\"1", &LXCommandLineInfo::model, "M1"},
        {"-opt:P3", &LXCommandLineInfo::phase, "P3"},
        {"-cfg:\"demo.twc\"", &LXCommandLineInfo::configuration, "demo.twc"},
        // A quoted root keeps no quote characters in its folder name.
        {"/dir:\"/x y\"", &LXCommandLineInfo::root, "/x y"},
        {"-dir:/opt/lindral", &LXCommandLineInfo::root, "/opt/lindral"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        LXCommandLineInfo info;
        info.ParseCommandLine({c.arg});
        EXPECT_EQ(info.*c.field, c.want);
        EXPECT_EQ(info.mode, LXCommandLineInfo::run_mode);
        EXPECT_TRUE(info.file_name.empty());
    }
}

TEST(LXCommandLineInfoTest, RegistrationSwitchesInAnyCaseAndOthers)
{
    const struct
    {
        const char* arg;
        int mode;
        const char* file;
        bool embedded;
    } cases[] = {
        {"/REGSERVER", LXCommandLineInfo::register_mode, "", false},
        {"-regserver", LXCommandLineInfo::register_mode, "", false},
        {"/unregserver", LXCommandLineInfo::unregister_mode, "", false},
        {"-UnRegServer", LXCommandLineInfo::unregister_mode, "", false},
        {"-Embedding", LXCommandLineInfo::run_mode, "", true},
        // An absolute path is a file, not a switch.
        {"/home/u/doc.lxd", LXCommandLineInfo::run_mode, "/home/u/doc.lxd", false},
        {"doc.lxd", LXCommandLineInfo::run_mode, "doc.lxd", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        LXCommandLineInfo info;
        info.ParseCommandLine({c.arg});
        EXPECT_EQ(info.mode, c.mode);
        EXPECT_EQ(info.file_name, c.file);
        EXPECT_EQ(info.run_embedded, c.embedded);
        EXPECT_EQ(info.shell_command,
                  c.embedded ? LXCommandLineInfo::FileNothing : LXCommandLineInfo::FileNew);
    }
}

TEST(LXCommandLineInfoTest, TheUserSwitchInCapitalsIsNotTheUser)
{
    LXCommandLineInfo info;
    info.ParseCommandLine({"-USR:u1", "/USR:u2"});
    EXPECT_EQ(info.user, "");
    EXPECT_EQ(info.file_name, "");
}

TEST(LXCommandLineInfoTest, ASignOnNeedsAllFiveSwitches)
{
    const std::vector<std::string> all = {"-cfg:c", "-usr:u", "-com:1", "-ver:2", "-prj:m"};
    LXCommandLineInfo complete;
    complete.ParseCommandLine(all);
    EXPECT_TRUE(complete.HasConnectionSwitches());
    for (std::size_t left_out = 0; left_out < all.size(); ++left_out) {
        SCOPED_TRACE(all[left_out]);
        std::vector<std::string> args = all;
        args.erase(args.begin() + long(left_out));
        args.push_back("-opt:p");
        args.push_back("-dir:/r");
        LXCommandLineInfo info;
        info.ParseCommandLine(args);
        EXPECT_FALSE(info.HasConnectionSwitches());
    }
}

} // namespace

namespace {

// The standard print switches: -p prints the file, -pt prints it to the printer, driver and
// port that follow it; the program's own switches around them keep their meaning.
TEST(LXCommandLineInfoTest, ThePrintSwitchesKeepTheirStandardMeaning)
{
    const struct
    {
        std::vector<std::string> args;
        LXCommandLineInfo::ShellCommand command;
        const char* file;
        const char* printer;
        const char* driver;
        const char* port;
    } cases[] = {
        {{"-p", "a.lxd"}, LXCommandLineInfo::FilePrint, "a.lxd", "", "", ""},
        {{"/P", "a.lxd"}, LXCommandLineInfo::FilePrint, "a.lxd", "", "", ""},
        {{"a.lxd", "/p"}, LXCommandLineInfo::FilePrint, "a.lxd", "", "", ""},
        {{"-pt", "a.lxd", "Office", "PS", "lp0"},
         LXCommandLineInfo::FilePrintTo,
         "a.lxd",
         "Office",
         "PS",
         "lp0"},
        {{"/PT", "a.lxd", "Office"}, LXCommandLineInfo::FilePrintTo, "a.lxd", "Office", "", ""},
        {{"-dde"}, LXCommandLineInfo::FileDDE, "", "", "", ""},
        // Without a print switch a second file name replaces the first, as before.
        {{"a.lxd", "b.lxd"}, LXCommandLineInfo::FileNew, "b.lxd", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        LXCommandLineInfo info;
        info.ParseCommandLine(c.args);
        EXPECT_EQ(info.shell_command, c.command);
        EXPECT_EQ(info.file_name, c.file);
        EXPECT_EQ(info.printer_name, c.printer);
        EXPECT_EQ(info.driver_name, c.driver);
        EXPECT_EQ(info.port_name, c.port);
        EXPECT_EQ(info.mode, LXCommandLineInfo::run_mode);
    }
    // A print switch with the sign-on switches: both are taken.
    LXCommandLineInfo info;
    info.ParseCommandLine({"-usr:ann", "-p", "a.lxd"});
    EXPECT_EQ(info.user, "ann");
    EXPECT_EQ(info.shell_command, LXCommandLineInfo::FilePrint);
}

} // namespace

// The desktop hands a document to the program as a file URL (the "%u" of its launchers and of
// the recent-files list): the file it names is opened, its percent-encoding undone.
TEST(LXCommandLineInfoTest, AFileUrlNamesTheLocalFile)
{
    const struct
    {
        const char* arg;
        const char* file;
    } cases[] = {
        {"file:///home/j/J%C3%BCrgen%20Notes.lxd", "/home/j/J\xc3\xbcrgen Notes.lxd"},
        {"FILE:///a/b.lxd", "/a/b.lxd"},
        {"file://localhost/a/100%25.lxd", "/a/100%.lxd"},
        {"file:///a/%zz%2", "/a/%zz%2"},
        {"file:///a/x%00y.lxd", "/a/x%00y.lxd"},
        {"file:///a/b.lxd#part", "/a/b.lxd"},
        // No local file: left to the open's own message.
        {"file://server/a.lxd", "file://server/a.lxd"},
        {"/home/j/J%C3%BCrgen.lxd", "/home/j/J%C3%BCrgen.lxd"},
        {"notes.lxd", "notes.lxd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        LXCommandLineInfo info;
        info.ParseCommandLine({c.arg});
        EXPECT_EQ(info.file_name, c.file);
    }
}
