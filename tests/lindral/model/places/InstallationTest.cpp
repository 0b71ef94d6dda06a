/*
 * Checks the settings files, the test for a local installation, network paths, client lookup and
 * automation server registration against a registry and folders that each test fills itself. The
 * functions under test are free functions over process-wide state: the root folder, the installed
 * environment, the log folder source and facts remembered between calls. The fixtures therefore
 * set that state before a test and reset it afterwards. Most tests write registry values or files
 * first, call the function, then compare its answer, the registry or the log text. Order matters,
 * because the local-installation answer and a share table once found are kept for later calls.
 */
#include <model/places/Installation.h>
#include <model/places/InstalledEnvironment.h>
#include <model/places/LogError.h>

#include <platform/Folders.h>
#include <platform/RegKey.h>

#include <support/EnvironmentFake.h>
#include <support/PlatformFixture.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr const char* class_id = "{0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9}";
constexpr const char* prog_id = "Tevo.Application.prod";

// Gives each test an installation root and a log folder below top, with no environment installed.
// Tests that need one install an EnvironmentFake themselves, which lets them check the answer
// without an environment first.
class InstallationTest : public PlatformFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because root and the log folder are both built from its top.
        PlatformFixture::SetUp();
        root = top + "/install";
        // A remembered answer from an earlier test, such as is_local_installation(), would
        // otherwise be given again here without a look at this test's registry.
        forget_installation_facts();
        SetRootFolder(root);
        installed_environment().install(nullptr);
        log_folder_source().install([this] { return top + "/logs"; });
    }

    void TearDown() override
    {
        // The installed function captured this fixture by its pointer, so it has to go before the
        // fixture is destroyed; a later log entry would otherwise call into a dead object.
        log_folder_source().install({});
        installed_environment().install(nullptr);
        SetRootFolder("");
        forget_installation_facts();
        PlatformFixture::TearDown();
    }

    // Creates the key if needed and stores one string; an empty name addresses the key's default
    // value. A failed ASSERT leaves just this helper, not the calling test, which then runs on and
    // fails at its own checks.
    static void set_string(RegRoot hive, const std::string& key, const std::string& name,
                           const std::string& value)
    {
        RegKey k;
        ASSERT_EQ(k.Create(hive, key), ERROR_SUCCESS);
        ASSERT_EQ(k.SetString(name, value), ERROR_SUCCESS);
    }

    // A missing key and a missing value both give "<missing>", so a test can tell them from a
    // value that is stored but empty.
    static std::string get_string(RegRoot hive, const std::string& key,
                                  const std::string& name = "")
    {
        RegKey k;
        std::string value;
        if (k.Open(hive, key) != ERROR_SUCCESS || k.QueryString(name, value) != ERROR_SUCCESS)
            return "<missing>";
        return value;
    }

    static bool key_exists(RegRoot hive, const std::string& key)
    {
        RegKey k;
        return k.Open(hive, key) == ERROR_SUCCESS;
    }

    // Writes the value that is_local_installation() compares with the root folder. The change is
    // not seen while an earlier answer is remembered.
    void record_location(const std::string& location)
    {
        set_string(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo\\Lindral", "Location", location);
    }

    // Stores a share as a multi-string value, the type the share lookup accepts. This overload
    // takes raw entries so that a test can leave out the path or make an entry too long.
    static void add_share(const std::string& name, const std::vector<std::string>& entries)
    {
        RegKey k;
        ASSERT_EQ(k.Create(HKEY_LOCAL_MACHINE,
                           "SYSTEM\\CurrentControlSet\\Services\\lanmanServer\\Shares"),
                  ERROR_SUCCESS);
        ASSERT_EQ(k.SetValue(name, RegValue::MultiString(entries)), ERROR_SUCCESS);
    }

    static void add_share(const std::string& name, const std::string& folder)
    {
        // Path= stands third, between other entries, so the lookup has to search the list and
        // cannot rely on a position.
        add_share(name, {"CSCFlags=0", "MaxUses=4294967295", "Path=" + folder, "Permissions=0",
                         "Remark=", "Type=0"});
    }

    // Reads the log below the folder installed in SetUp, which is apart from the per-user data
    // folder. Entries can thus be checked even when the data folder cannot be had. An empty text
    // means that nothing was logged.
    std::string log_text() const { return read_file(top + "/logs/lxError.log"); }

    // Names the installation folder; SetUp does not create it, so a test that puts a file there
    // makes the folder first.
    std::string root;
};

TEST_F(InstallationTest, SettingsFilesLieInThePerUserFolderAndTheRoot)
{
    EXPECT_EQ(get_settings_file_path(true), top + "/data/lindral/Lindral.ini");
    EXPECT_EQ(get_settings_file_path(false), root + "/Lindral.ini");
}

// Reading must have no side effect: the defaults come back and no file appears, which the last
// check confirms.
TEST_F(InstallationTest, MissingUserFileReadsAsEmptyAndZero)
{
    EXPECT_EQ(read_setting_int(true, "Settings", "LindralClosedCorrectly"), 0);
    EXPECT_EQ(read_setting_string(true, "Settings", "LastDocName"), "");
    EXPECT_FALSE(std::filesystem::exists(top + "/data/lindral/Lindral.ini"));
}

// The first write makes the file and its section, the second adds its key below the first in the
// same section. The file is compared byte for byte, so a change of spacing or order shows.
TEST_F(InstallationTest, WritingAKeyCreatesTheUserFile)
{
    write_setting_int(true, "Settings", "LindralClosedCorrectly", 1);
    write_setting_string(true, "Settings", "LastDocName", "/home/u/My Work.lxd");

    EXPECT_EQ(read_file(top + "/data/lindral/Lindral.ini"),
              "[Settings]\nLindralClosedCorrectly=1\nLastDocName=/home/u/My Work.lxd\n");
    // Section and key are spelled in lower case here although the file has capitals: lookup
    // ignores case.
    EXPECT_EQ(read_setting_int(true, "settings", "lindralclosedcorrectly"), 1);
    EXPECT_EQ(read_setting_string(true, "Settings", "LastDocName"), "/home/u/My Work.lxd");
    EXPECT_FALSE(std::filesystem::exists(root + "/Lindral.ini"));
}

TEST_F(InstallationTest, RootFileIsReadFromTheInstallationRoot)
{
    std::filesystem::create_directories(root);
    write_file(root + "/Lindral.ini", "[Settings]\nAutoShortcut=1\nAutoMessage = 0\n");

    EXPECT_EQ(read_setting_int(false, "Settings", "AutoShortcut"), 1);
    EXPECT_EQ(read_setting_int(false, "Settings", "AutoMessage"), 0);
    // The same key asked of the per-user file gives 0 and not 1, so the two files are not merged
    // and neither stands in for the other.
    EXPECT_EQ(read_setting_int(true, "Settings", "AutoShortcut"), 0);
}

// Reading takes an optional sign and the digits after it and stops at the first other character:
// "42abc" gives 42, "1e3" gives 1, and a text without leading digits gives 0. The value 2147483648
// is one above the largest int and wraps to the smallest, -2147483648.
TEST_F(InstallationTest, IntegersAreTheLeadingDecimalNumber)
{
    const struct
    {
        const char* text;
        // The smallest int is written below as -2147483647 - 1 because 2147483648 does not fit an
        // int, so a plain minus before it would not have type int.
        int want;
    } cases[] = {{"12", 12}, {"-7", -7}, {"+3", 3},  {"42abc", 42},
                 {"abc", 0}, {"", 0},    {"1e3", 1}, {"2147483648", -2147483647 - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each row overwrites the same key, so the read that follows sees this row's text.
        write_setting_string(true, "Settings", "LastMessageDate", c.text);
        EXPECT_EQ(read_setting_int(true, "Settings", "LastMessageDate"), c.want);
    }
    EXPECT_EQ(read_setting_int(true, "Settings", "Missing"), 0);
}

// Of 300 characters written 260 come back. A longer value is shortened without an error, so
// callers cannot tell that the end is gone.
TEST_F(InstallationTest, StringsAreReadUpTo260Characters)
{
    write_setting_string(true, "Settings", "LastDocName", std::string(300, 'x'));
    EXPECT_EQ(read_setting_string(true, "Settings", "LastDocName"), std::string(260, 'x'));
}

// The second call asks for a folder below the first, and both levels must exist on disk
// afterwards, not just be named in the answer.
TEST_F(InstallationTest, UserDataFolderCreatesEachLevel)
{
    EXPECT_EQ(get_user_data_folder(), top + "/data/lindral");
    EXPECT_EQ(get_user_data_folder("log"), top + "/data/lindral/log");
    EXPECT_TRUE(Folders::is_folder(top + "/data/lindral/log"));
}

// A user without a data folder (here: the data home lies below a file) must not fall back to a
// settings file that every user of the installation shares.
TEST_F(InstallationTest, WithoutUserDataFolderSettingsStayInMemoryAndEntry30IsLogged)
{
    // A file cannot hold folders, so creating the data folder below this one fails whatever rights
    // the user running the test has.
    write_file(top + "/not-a-folder", "");
    ::setenv("XDG_DATA_HOME", (top + "/not-a-folder/data").c_str(), 1);

    EXPECT_EQ(get_user_data_folder("log"), "");
    EXPECT_EQ(get_settings_file_path(true), "");
    // The entry can still be read because the log goes to the folder installed in SetUp and not to
    // the missing data folder.
    EXPECT_NE(log_text().find("Error 030 : Failed to retrieve Application Data path."),
              std::string::npos);

    // Nothing has been written yet, so the in-memory settings start out like a missing file. After
    // the writes they follow the same rules as a file, including lookup that ignores case, as
    // "SETTINGS" shows.
    EXPECT_EQ(read_setting_int(true, "Settings", "LindralClosedCorrectly"), 0);
    write_setting_int(true, "Settings", "LindralClosedCorrectly", 1);
    write_setting_string(true, "Settings", "LastDocName", "-");
    EXPECT_EQ(read_setting_int(true, "SETTINGS", "LindralClosedCorrectly"), 1);
    EXPECT_EQ(read_setting_string(true, "Settings", "LastDocName"), "-");

    EXPECT_FALSE(std::filesystem::exists(root + "/Lindral.ini"));
    // An empty folder name joined with "/Lindral.ini" would give this path, at the root of the
    // file system.
    EXPECT_FALSE(std::filesystem::exists("/Lindral.ini"));
    EXPECT_FALSE(std::filesystem::exists(top + "/Lindral.ini"));
}

// The recorded location must equal the root character for character: a trailing slash or another
// case already makes the installation a central one.
TEST_F(InstallationTest, LocalInstallationIsTheRecordedLocation)
{
    const struct
    {
        const char* name;
        bool write_key;
        std::string location;
        bool want;
    } cases[] = {
        {"same folder", true, root, true},
        {"no key", false, "", false},
        {"trailing slash", true, root + "/", false},
        // Folders here are case-sensitive: another spelling is another folder.
        {"other case", true, top + "/INSTALL", false},
        {"other folder", true, top + "/elsewhere", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegKey tevo;
        // The key of the previous row has to go first, or "no key" would still find the location
        // that "same folder" recorded. The result is ignored because there may be nothing to
        // delete.
        if (tevo.Open(HKEY_LOCAL_MACHINE, "SOFTWARE", RegAccess::All) == ERROR_SUCCESS)
            static_cast<void>(tevo.DeleteKey("Tevo"));
        if (c.write_key)
            record_location(c.location);
        // Without this the answer of the first row would be repeated for the rest of the table.
        forget_installation_facts();
        EXPECT_EQ(is_local_installation(), c.want);
    }
}

// The answer is worked out on the first call and kept, so recording another location changes
// nothing until the root is set again. With root and record both at "/elsewhere" the answer is
// true; in the last step the record names the old root while the root is "/elsewhere", and the
// answer turns false.
TEST_F(InstallationTest, LocalInstallationIsWorkedOutOnceAndForgottenWithANewRoot)
{
    record_location(root);
    EXPECT_TRUE(is_local_installation());
    record_location(top + "/elsewhere");
    EXPECT_TRUE(is_local_installation());

    SetRootFolder(top + "/elsewhere");
    EXPECT_TRUE(is_local_installation());
    record_location(root);
    SetRootFolder(root);
    EXPECT_TRUE(is_local_installation());
    SetRootFolder(top + "/elsewhere");
    EXPECT_FALSE(is_local_installation());
}

// The name must not be empty because it forms the server part of the network paths built here: an
// empty one would turn "//pc/apps" into "///apps".
TEST_F(InstallationTest, ComputerNameIsTheHostName)
{
    EXPECT_FALSE(get_computer_name().empty());
    EXPECT_EQ(get_computer_name(), Folders::computer_name());
}

// The share with the longest matching folder wins, and its folder is replaced by "//" + computer +
// "/" + share name. "/srv/apps/lindral/bin/x" matches "/srv/apps" (9 characters) and
// "/srv/apps/lindral" (17), so it becomes "/lindral/bin/x" on this computer. Paths that are empty,
// relative or already in network form come back unchanged.
TEST_F(InstallationTest, PathsBelowASharedFolderTakeTheNetworkForm)
{
    add_share("apps", "/srv/apps");
    add_share("lindral", "/srv/apps/lindral");
    add_share("data", "/data/");
    // The share of "/" catches absolute paths that no longer folder matches; with it in the table,
    // a failed match shows up as "/Everything/..." and not as an unchanged path.
    add_share("Everything", "/");
    // A share with an empty path must match nothing, or it would claim the relative path in the
    // table.
    add_share("empty", "");
    const std::string pc = "//" + get_computer_name();
    const struct
    {
        const char* path;
        std::string want;
    } cases[] = {
        {"", ""},
        {"//server/x/Y", "//server/x/Y"},
        {"/srv/apps/bin", pc + "/apps/bin"},
        {"/srv/apps", pc + "/apps"},
        {"/srv/apps/lindral/bin/x", pc + "/lindral/bin/x"},
        {"/srv/apps/Bin/File.TXT", pc + "/apps/Bin/File.TXT"},
        {"/data/x", pc + "/data/x"},
        // Only a whole leading folder matches; everything else falls to the share of "/".
        {"/srv/appsX/bin", pc + "/Everything/srv/appsX/bin"},
        {"/other/srv/apps/bin", pc + "/Everything/other/srv/apps/bin"},
        {"/SRV/apps/bin", pc + "/Everything/SRV/apps/bin"},
        {"relative/srv/apps", "relative/srv/apps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(to_unc_path(c.path), c.want);
    }
}

// Without a share of "/" an unmatched path is returned as it came. "/srv/Apps/x" differs from the
// shared "/srv/apps" in one capital and that is enough to miss it.
TEST_F(InstallationTest, PathsBelowNoSharedFolderKeepTheirCase)
{
    add_share("apps", "/srv/apps");
    EXPECT_EQ(to_unc_path("/Home/User/Doc.LXD"), "/Home/User/Doc.LXD");
    EXPECT_EQ(to_unc_path("/srv/Apps/x"), "/srv/Apps/x");
}

// The trailing slash does not count towards the length, so both folders tie and the second must
// not replace the first.
TEST_F(InstallationTest, OfTwoFoldersOfEqualLengthTheFirstListedWins)
{
    add_share("first", "/srv/apps");
    add_share("second", "/srv/apps/");
    EXPECT_EQ(to_unc_path("/srv/apps/x"), "//" + get_computer_name() + "/first/x");
}

// Values that cannot serve as a share are passed over one by one, and the reading goes on behind
// them: "fits" is added last and must still be found.
TEST_F(InstallationTest, ShareValuesOfOtherTypesOrTooLongAreSkipped)
{
    // The vector type is spelled out because a brace list with a single string could convert to
    // either overload of add_share.
    add_share("nopath", std::vector<std::string>{"Remark=no path here"});
    // The name is one character longer than 260, while the path itself would match.
    add_share(std::string(261, 'n'), "/srv/apps");
    add_share("big", {"Path=/srv/apps", std::string(300, 'r')});
    RegKey k;
    ASSERT_EQ(k.Open(HKEY_LOCAL_MACHINE,
                     "SYSTEM\\CurrentControlSet\\Services\\lanmanServer\\Shares", RegAccess::All),
              ERROR_SUCCESS);
    // The text is right but stands in a plain string value, not in a multi-string one, so it must
    // not count as a share.
    ASSERT_EQ(k.SetString("plain", "Path=/srv/apps"), ERROR_SUCCESS);
    add_share("fits", "/srv/apps/bin");

    // Three of the values above name "/srv/apps"; had one of them been accepted, this path would
    // have changed.
    EXPECT_EQ(to_unc_path("/srv/apps/x"), "/srv/apps/x");
    EXPECT_EQ(to_unc_path("/srv/apps/bin/x"), "//" + get_computer_name() + "/fits/x");
}

// A missing share table is not remembered, so a share added later is found on the next call. Once
// read, the table stays: the share "x" would match the whole path and give "//pc/x", yet the
// answer still comes from "apps".
TEST_F(InstallationTest, ShareTableIsTriedAgainUntilFoundThenKept)
{
    EXPECT_EQ(to_unc_path("/srv/apps/x"), "/srv/apps/x");
    add_share("apps", "/srv/apps");
    EXPECT_EQ(to_unc_path("/srv/apps/x"), "//" + get_computer_name() + "/apps/x");
    add_share("x", "/srv/apps/x");
    EXPECT_EQ(to_unc_path("/srv/apps/x"), "//" + get_computer_name() + "/apps/x");
}

// The path is the shared folder itself, so nothing follows the share name, not even a slash.
TEST_F(InstallationTest, RootNetworkPathIsThatOfTheInstallationRoot)
{
    add_share("lindral", root);
    EXPECT_EQ(get_root_unc_path(), "//" + get_computer_name() + "/lindral");
}

// Takes the program out of the LocalServer32 command: the text before the switch, without quotes,
// turned into network form where a share covers it. A command without the switch gives an empty
// text. In "/opt/x /Automation/tw.exe /Automation" the first match is part of a folder name, so
// the cut belongs at the second.
TEST_F(InstallationTest, RegisteredClientIsTheProgramBeforeTheAutomationSwitch)
{
    add_share("tevo", "/opt/tevo");
    const std::string pc = "//" + get_computer_name();
    const struct
    {
        const char* name;
        const char* command;
        std::string want;
    } cases[] = {
        {"plain", "/opt/tw/bin/tw.exe /Automation \"/cfg/a.twc\"", "/opt/tw/bin/tw.exe"},
        {"quoted", "\"/opt/my tw/bin/tw.exe\" /Automation \"/cfg/a.twc\"", "/opt/my tw/bin/tw.exe"},
        {"folder named like the switch", "/opt/x /Automation/tw.exe /Automation",
         "/opt/x /Automation/tw.exe"},
        {"shared folder", "/opt/tevo/bin/tw.exe /Automation", pc + "/tevo/bin/tw.exe"},
        {"no switch", "/opt/tw/bin/tw.exe \"/cfg/a.twc\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The command is the key's default value, hence the empty name; each row overwrites that
        // of the row before.
        set_string(HKEY_CLASSES_ROOT, std::string("CLSID\\") + class_id + "\\LocalServer32", "",
                   c.command);
        EXPECT_EQ(get_registered_client_path(class_id), c.want);
    }
    // A class id that has no key in the registry gives an empty text, like a command without the
    // switch.
    EXPECT_EQ(get_registered_client_path("{00000000-0000-0000-0000-000000000000}"), "");
}

// Each 32-bit half of a version holds two parts, so {0x00050001, 0x00020003} reads as 5.1.2.3.
// "/c" differs in the last part and "/d" in the first, so a comparison of one half alone would
// fail one of the two.
TEST_F(InstallationTest, FileVersionsMatchOnlyWhenAllFourPartsAreEqual)
{
    EnvironmentFake environment;
    environment.versions = {{"/a", {0x00050001, 0x00020003}},
                            {"/b", {0x00050001, 0x00020003}},
                            {"/c", {0x00050001, 0x00020004}},
                            {"/d", {0x00060001, 0x00020003}}};
    EXPECT_FALSE(same_file_version("/a", "/b")) << "no version reader installed yet";
    installed_environment().install(&environment);

    EXPECT_TRUE(same_file_version("/a", "/b"));
    EXPECT_FALSE(same_file_version("/a", "/c"));
    EXPECT_FALSE(same_file_version("/a", "/d"));
    EXPECT_FALSE(same_file_version("/a", "/unversioned"));
    // A file without a version matches nothing, not even itself: two failed lookups must not count
    // as equal.
    EXPECT_FALSE(same_file_version("/unversioned", "/unversioned"));
}

// Compares the version of the requested client with that of bin/tw.exe in each environment.
// "/env/a" and "/env/c" both have {1, 1}, and the later one wins. With no match, no version or no
// environment installed, the requested path comes back unchanged.
TEST_F(InstallationTest, MatchingClientIsTheLastEnvironmentOfTheSameVersion)
{
    EnvironmentFake environment;
    for (const char* folder : {"/env/a", "/env/b", "/env/c"})
        environment.add({}).install_folder = folder;
    environment.versions = {{"/env/a/bin/tw.exe", {1, 1}},
                            {"/env/b/bin/tw.exe", {2, 2}},
                            {"/env/c/bin/tw.exe", {1, 1}},
                            {"//pc/share/tw.exe", {1, 1}},
                            {"//pc/share/new.exe", {3, 3}}};
    EXPECT_EQ(find_matching_client("//pc/share/tw.exe"), "//pc/share/tw.exe");
    installed_environment().install(&environment);

    EXPECT_EQ(find_matching_client("//pc/share/tw.exe"), "/env/c/bin/tw.exe");
    EXPECT_EQ(find_matching_client("//pc/share/new.exe"), "//pc/share/new.exe");
    EXPECT_EQ(find_matching_client("/unversioned"), "/unversioned");
}

// Adds two client environments, the second of which owns a configuration file that names the
// test's ProgID and class id. No location is recorded, so the installation counts as central and
// registration goes ahead unless a test records the root.
class RegisterAutomationServerTest : public InstallationTest
{
protected:
    void SetUp() override
    {
        InstallationTest::SetUp();
        environment_folder = top + "/tw1";
        configuration = environment_folder + "/lib/user/prod.twc";
        std::filesystem::create_directories(environment_folder + "/lib/user");
        // Registration compares the ProgID and class id it is given with these two entries, so a
        // test that passes other values must rewrite the file or expect a refusal.
        write_file(configuration, std::string("[Automation]\nclassName=") + prog_id +
                                      "\nclassId=" + class_id + "\n");
        // The configuration is the second environment's; the first one has another.
        const std::string folders[] = {top + "/tw0", environment_folder};
        const char* files[] = {"other.twc", "prod.twc"};
        for (int i = 0; i < 2; ++i) {
            ClientEnvironment& client = environment.add({});
            client.install_folder = folders[i];
            // Storage path and file name together must give the path in configuration: top +
            // "/tw1/lib/user" and "prod.twc" for the second environment.
            client.storage_path = folders[i] + "/lib/user";
            client.configuration_files = {files[i]};
        }
        // Installed last, since the base SetUp resets the installed environment to null. The
        // inherited TearDown resets it again before the member it points to is destroyed.
        installed_environment().install(&environment);
    }

    // Looks for the class id and for the ProgID separately, so a registration that stopped halfway
    // also counts as something registered.
    bool registered_anything() const
    {
        return key_exists(HKEY_CLASSES_ROOT, std::string("CLSID\\") + class_id) ||
               key_exists(HKEY_LOCAL_MACHINE, std::string("SOFTWARE\\Classes\\") + prog_id);
    }

    EnvironmentFake environment;
    std::string environment_folder;
    std::string configuration;
};

// With the root recorded as the location the installation is local, and the call must return
// without a write although its values match the configuration.
TEST_F(RegisterAutomationServerTest, LocalInstallationRegistersNothing)
{
    record_location(root);
    register_automation_server(prog_id, "/tw/bin/tw.exe", configuration, class_id);
    EXPECT_FALSE(registered_anything());
}

// Follows a complete registration through the registry. The server command is built from the
// folder of the environment that owns the configuration, with both paths in quotes so that blanks
// in them do not split the command.
TEST_F(RegisterAutomationServerTest, CentralInstallationRegistersTheEnvironmentsOwnClient)
{
    const std::string clsid_key = std::string("CLSID\\") + class_id;
    // The client path of the settings is not what gets registered.
    register_automation_server(prog_id, "/home/someone/evil", configuration, class_id);

    EXPECT_EQ(get_string(HKEY_CLASSES_ROOT, prog_id), "Tevo Application on prod");
    // The same description must show under HKEY_CLASSES_ROOT and in the machine hive, where
    // SOFTWARE\Classes holds the classes for all users.
    EXPECT_EQ(get_string(HKEY_LOCAL_MACHINE, std::string("SOFTWARE\\Classes\\") + prog_id),
              "Tevo Application on prod");
    EXPECT_EQ(get_string(HKEY_CLASSES_ROOT, std::string(prog_id) + "\\CLSID"), class_id);
    EXPECT_EQ(get_string(HKEY_CLASSES_ROOT, clsid_key), "Tevo Application on prod");
    EXPECT_EQ(get_string(HKEY_CLASSES_ROOT, clsid_key + "\\InProcHandler32"), "ole32.dll");
    EXPECT_EQ(get_string(HKEY_CLASSES_ROOT, clsid_key + "\\LocalServer32"),
              "\"" + environment_folder + "/bin/tw.exe\" /Automation \"" + configuration + "\"");
    EXPECT_EQ(get_string(HKEY_CLASSES_ROOT, clsid_key + "\\ProgID"), prog_id);
    // Reads the command just written back through the lookup, which has to undo the quotes and
    // drop the switch and the configuration.
    EXPECT_EQ(get_registered_client_path(class_id), environment_folder + "/bin/tw.exe");
    EXPECT_EQ(log_text(), "");
}

// The network path is matched to the environment's local file through the share. The program is
// registered with the local folder, but the configuration keeps the spelling the caller passed.
TEST_F(RegisterAutomationServerTest, ConfigurationNamedInNetworkFormIsFound)
{
    add_share("tw", environment_folder);
    const std::string network = "//" + get_computer_name() + "/tw/lib/user/prod.twc";
    register_automation_server(prog_id, "", network, class_id);
    EXPECT_EQ(get_string(HKEY_CLASSES_ROOT, std::string("CLSID\\") + class_id + "\\LocalServer32"),
              "\"" + environment_folder + "/bin/tw.exe\" /Automation \"" + network + "\"");
}

// Each row breaks one link between the arguments and an installed configuration, and each must end
// in warning 034 with no key written. The stray file has the right contents, so what refuses it is
// that no environment lists it. Two rows pass values with a backslash, which would name a key
// other than the intended one.
TEST_F(RegisterAutomationServerTest, ValuesNoInstalledConfigurationNamesAreRefused)
{
    write_file(top + "/stray.twc",
               std::string("[Automation]\nclassName=") + prog_id + "\nclassId=" + class_id + "\n");
    const struct
    {
        const char* name;
        std::string prog;
        std::string configuration;
        std::string clsid;
    } cases[] = {
        {"configuration of no environment", prog_id, top + "/stray.twc", class_id},
        {"other ProgID", "Tevo.Application.test", configuration, class_id},
        {"other class id", prog_id, configuration, "{11111111-2222-3333-4444-555555555555}"},
        {"class id not a GUID", prog_id, configuration, std::string(class_id) + "\\LocalServer32"},
        {"ProgID with a key path", std::string("CLSID\\") + class_id, configuration, class_id},
        {"empty values", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is removed first so that the warning found below belongs to this row and not to
        // an earlier one.
        std::filesystem::remove(top + "/logs/lxError.log");
        register_automation_server(c.prog, "/tw/bin/tw.exe", c.configuration, c.clsid);
        EXPECT_FALSE(registered_anything());
        // registered_anything() looks for the fixed class id, so a row with another one needs its
        // own check.
        EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, "CLSID\\" + c.clsid));
        EXPECT_NE(log_text().find("Warning 034 : Could not access requested twc file."),
                  std::string::npos);
    }
}

// A class id whose ProgID names another program is not taken over. The ProgID key must be missing
// too: the refusal comes before anything of the new registration is left behind.
TEST_F(RegisterAutomationServerTest, ClassIdOfAnotherServerIsLeftAlone)
{
    const std::string clsid_key = std::string("CLSID\\") + class_id;
    set_string(HKEY_CLASSES_ROOT, clsid_key + "\\ProgID", "", "Other.Server");
    set_string(HKEY_CLASSES_ROOT, clsid_key + "\\LocalServer32", "", "/usr/bin/other");

    register_automation_server(prog_id, "", configuration, class_id);

    EXPECT_EQ(get_string(HKEY_CLASSES_ROOT, clsid_key + "\\LocalServer32"), "/usr/bin/other");
    EXPECT_EQ(get_string(HKEY_CLASSES_ROOT, clsid_key + "\\ProgID"), "Other.Server");
    EXPECT_FALSE(key_exists(HKEY_CLASSES_ROOT, prog_id));
    EXPECT_NE(log_text().find("Warning 032"), std::string::npos);
}

TEST_F(RegisterAutomationServerTest, OwnEarlierRegistrationIsRenewed)
{
    const std::string clsid_key = std::string("CLSID\\") + class_id;
    // The owner is recognised by its ProgID with case ignored, so this spelling still counts as
    // the server's own and the old command is replaced.
    set_string(HKEY_CLASSES_ROOT, clsid_key + "\\ProgID", "", "tevo.application.PROD");
    set_string(HKEY_CLASSES_ROOT, clsid_key + "\\LocalServer32", "", "/old/bin/tw.exe /Automation");

    register_automation_server(prog_id, "", configuration, class_id);

    EXPECT_EQ(get_string(HKEY_CLASSES_ROOT, clsid_key + "\\LocalServer32"),
              "\"" + environment_folder + "/bin/tw.exe\" /Automation \"" + configuration + "\"");
}

TEST_F(RegisterAutomationServerTest, ReadOnlyMachineHiveLogsWarning32AndWritesNothing)
{
    // The flag belongs to the registry as a whole, not to this test, so it is set just around the
    // call and cleared before the checks and before other tests need to write.
    Registry::set_read_only(HKEY_LOCAL_MACHINE, true);
    register_automation_server(prog_id, "", configuration, class_id);
    Registry::set_read_only(HKEY_LOCAL_MACHINE, false);

    EXPECT_FALSE(registered_anything());
    const std::string log = log_text();
    EXPECT_NE(log.find("Warning 032 : Current user has no write authorization in registry. \r\n"
                       "<params: HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes could not be opened for "
                       "write access>\r\n"),
              std::string::npos)
        << log;
}

// Each "Tevo.Application." becomes "Tevo Application on ", not just the one at the start, so a
// name that holds it twice gets the words twice.
TEST_F(RegisterAutomationServerTest, DescriptionNamesTheEnvironment)
{
    const std::string other_prog = "Tevo.Application.Tevo.Application.x";
    // The configuration must name the new ProgID as well, or the registration would be refused.
    write_file(configuration,
               "[Automation]\nclassName=" + other_prog + "\nclassId=" + class_id + "\n");
    register_automation_server(other_prog, "", configuration, class_id);
    EXPECT_EQ(get_string(HKEY_CLASSES_ROOT, std::string("CLSID\\") + class_id),
              "Tevo Application on Tevo Application on x");
}

} // namespace
