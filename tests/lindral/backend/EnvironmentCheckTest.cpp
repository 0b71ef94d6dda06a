// The start-up environment check on a machine of its own: registry, per-user folders and the
// program's "bin" place in a temporary folder; the navigator control is the build's own module,
// copied where a test wants it with a version record that the test writes.
#include <backend/EnvironmentCheck.h>

#include <model/places/Installation.h>
#include <model/places/LogError.h>
#include <model/places/lxPlace.h>
#include <model/status/UserNotice.h>

#include <platform/Prompt.h>
#include <platform/RegKey.h>

#include <support/PlatformFixture.h>
#include <support/PromptRecorder.h>

#include <gtest/gtest.h>

#include <QtGlobal>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The tests write and read the default value of this key under HKEY_CLASSES_ROOT. It holds the
// path of the registered navigator library, so a self-install shows up as a changed value here.
const std::string navigator_clsid_key =
    std::string("CLSID\\") + navigator_class_id + "\\InprocServer32";

// Each test arranges the registry, version records and the two view versions, calls
// CheckInstalledEnvironment, and then reads the outcome from installed_controls,
// installed_environment and the recorded prompts. These are process-wide holders, so SetUp and
// TearDown must mirror each other: a function or result left installed would reach the next test.
class EnvironmentCheckTest : public PlatformFixture
{
protected:
    void SetUp() override
    {
        // The base class goes first, since the paths below are built from its top.
        PlatformFixture::SetUp();
        // The program folder is found once per process: each test runs as a program of its own.
        ::setenv("LINDRAL_PROGRAM_DIR", (top + "/program/bin").c_str(), 1);
        // An empty file name asks for the "bin" place itself. The lookup has to follow the setenv
        // above, because the folder is found once and then kept.
        lxPlace bin("", "bin");
        bin_folder = bin.get_path();
        // Run together in one process, the tests share the first one's program folder; it must
        // be one of theirs, never the build's, and each test starts it empty.
        ASSERT_NE(bin_folder.find("/lindral-platform-"), std::string::npos) << bin_folder;
        std::filesystem::remove_all(bin_folder);
        std::filesystem::create_directories(bin_folder);
        root = top + "/install";
        // The facts about the installation are kept between calls, so they are dropped whenever
        // the root or its registry value changes; otherwise is_local_installation could answer for
        // the previous test.
        forget_installation_facts();
        SetRootFolder(root);
        log_folder_source().install([this] { return top + "/logs"; });
        // The lambda reads the member at the time of the call, so a test can assign browser or
        // help between two checks without installing a function again.
        browser_view_version().install([this] { return browser; });
        help_view_version().install([this] { return help; });
        // Notices reach the user as boxes too; the test keeps both in one list.
        notice_target().install([this](const std::string& text) { prompts.texts.push_back(text); });
        installed_controls().install({});
    }

    void TearDown() override
    {
        // The list is emptied while its environment is still installed; the next line then removes
        // the environment itself.
        FreeEnvironmentList();
        installed_environment().install(nullptr);
        installed_controls().install({});
        // The installed lambdas hold this fixture's address, so they must be gone before the
        // object is destroyed.
        notice_target().install({});
        help_view_version().install({});
        browser_view_version().install({});
        log_folder_source().install({});
        SetRootFolder("");
        forget_installation_facts();
        ::unsetenv("LINDRAL_PROGRAM_DIR");
        PlatformFixture::TearDown();
    }

    // An empty name stands for the key's default value. A failed ASSERT leaves only this helper,
    // not the calling test, which goes on with the value unset.
    static void set_string(RegRoot hive, const std::string& key, const std::string& name,
                           const std::string& value)
    {
        RegKey k;
        ASSERT_EQ(k.Create(hive, key), ERROR_SUCCESS);
        ASSERT_EQ(k.SetString(name, value), ERROR_SUCCESS);
    }

    static std::string get_string(RegRoot hive, const std::string& key)
    {
        RegKey k;
        std::string value;
        if (k.Open(hive, key) != ERROR_SUCCESS || k.QueryString("", value) != ERROR_SUCCESS)
            return "<none>";
        return value;
    }

    // An installation counts as local here when the registry's "Location" names the root folder.
    // Tests that skip this call run as a central installation, where the check may install the
    // navigator for the user. The facts are forgotten after the write, so that the new value is
    // seen.
    void make_local()
    {
        set_string(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo\\Lindral", "Location", root);
        forget_installation_facts();
        ASSERT_TRUE(is_local_installation());
    }

    // A navigator control registered at `path`, with the version record `version`.
    void register_navigator(const std::string& path, const std::string& version)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        write_file(path, "library");
        write_file(path + ".version", version + "\n");
        set_string(HKEY_CLASSES_ROOT, navigator_clsid_key, "", path);
    }

    // The build's navigator module in the "bin" place, with the version record `version`.
    void put_navigator_in_bin(const std::string& version)
    {
        // A real module is needed here, unlike in register_navigator, because the self-install
        // rejects a copy that does not load. An existing target is overwritten, as copy_file would
        // otherwise fail.
        std::filesystem::copy_file(SITEWALKER_MODULE, bin_folder + "/" + navigator_library_name,
                                   std::filesystem::copy_options::overwrite_existing);
        // Written after the copy, so the test's version decides and not the one the module was
        // built with.
        write_file(bin_folder + "/" + navigator_library_name + ".version", version + "\n");
    }

    // The place a self-install copies the navigator to. Its existence tells whether an
    // installation was attempted and got as far as copying.
    std::string plugin_copy() const
    {
        return navigator_plugin_folder() + "/" + navigator_library_name;
    }

    std::string log_text() const { return read_file(top + "/logs/" + LogFileName); }

    // Prompt texts start with their fixed words; the tests tell them apart by these.
    static bool starts_with(const std::string& text, const std::string& start)
    {
        // A text shorter than start compares unequal, so it gives false without a length check.
        return text.compare(0, start.size(), start) == 0;
    }

    // The folder given to SetRootFolder and, by make_local, to the registry's "Location"; the two
    // must agree for a local installation.
    std::string root;
    std::string bin_folder;
    // The version the browser view reports; an empty string means it is not installed. The default
    // lies above the minimum, so a test that leaves it alone gets no browser prompt.
    std::string browser = "6.4.2";
    std::string help = "6.4.2";
    // Collects boxes and notices in one list and gives the answer to questions. A test that checks
    // several times clears the texts before each round, or the counts would add up.
    PromptRecorder prompts;
};

// Only the opening words of each report, for starts_with; the version asked for comes later in the
// text and is looked up separately.
const std::string browser_message = "You do not have Internet Explorer";
const std::string navigator_message = "The wrong version of the pull-and-link component";
const std::string missing_navigator_message = "The pull-and-link component is not installed.";

} // namespace

// The first differing part decides: "4.8" is below "4.71.1008.3" because 8 is less than 71, not
// because of the length. When one text is the beginning of the other, the shorter is less, as
// "7.1" is before "7.1a". A letter ranks above a number, so "T40c" is above "7.2", and leading
// zeros do not count.
TEST(VersionTextTest, PartsCompareInOrderAndDigitRunsAsNumbers)
{
    const struct
    {
        const char* a;
        const char* b;
        int want; // the sign
    } cases[] = {
        {"10.0.1", "9.0", 1},
        {"5.00.2614.3500", "4.71.1008.3", 1},
        {"4.71.1008.3", "4.71.1008.3", 0},
        {"4.71.1008.2", "4.71.1008.3", -1},
        {"4.71", "4.71.1008.3", -1},
        {"4.8", "4.71.1008.3", -1},
        {"6.4.2", "4.73.8252", 1},
        {"T40b", "T40c", -1},
        {"T41", "T40c", 1},
        {"8.0", "7.1a", 1},
        {"7.1", "7.1a", -1},
        {"T40c", "7.2", 1},
        {"007.1", "7.1", 0},
        {"", "1", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " against " + c.b);
        const int got = compare_version_texts(c.a, c.b);
        // Reduces the result to -1, 0 or 1, as only the sign of the comparison is promised, not
        // its size.
        EXPECT_EQ((got > 0) - (got < 0), c.want);
        // With the arguments swapped the sign must turn round; this catches an order that depends
        // on which side is longer or ends first.
        const int back = compare_version_texts(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.want);
    }
}

TEST_F(EnvironmentCheckTest, VersionRecordsAreReadFromTheFileBesideTheProgram)
{
    const std::string program = top + "/tw.exe";
    FileVersionInfo record;
    EXPECT_FALSE(ReadFileVersionInfo(program, record)); // no record

    // A readable first line has exactly four numeric parts, each fitting 16 bits, so 65536 is
    // refused. The strings after it are optional.
    const struct
    {
        const char* name;
        const char* text;
        bool readable;
    } cases[] = {
        {"four parts only", "2.5.9.9\n", true}, {"three parts", "2.5.9\n", false},
        {"five parts", "2.5.9.9.1\n", false},   {"a part too great", "2.5.65536.1\n", false},
        {"a letter", "2.5.9a.1\n", false},      {"empty file", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(program + ".version", c.text);
        FileVersionInfo read;
        // The marker shows what happens to the caller's record: a failed read leaves it untouched,
        // while a successful one clears strings that the file does not give.
        read.file_version = "kept";
        EXPECT_EQ(ReadFileVersionInfo(program, read), c.readable);
        if (c.readable) {
            EXPECT_EQ(read.fixed, (FileVersion{2u << 16 | 5u, 9u << 16 | 9u}));
            EXPECT_EQ(read.file_version, "");
        } else {
            EXPECT_EQ(read.file_version, "kept");
        }
    }

    // Line ends with a carriage return, a name the reader does not know and a value with its own
    // equals sign. The return must not end up in the values, the unknown line is skipped, and only
    // the first "=" separates, so the comment reads "a=b".
    write_file(program + ".version", "8.0.1.2\r\nFileVersion=8.0\r\nProductName=Tevo Windows\r\n"
                                     "Unknown=x\r\nComments=a=b\r\n");
    ASSERT_TRUE(ReadFileVersionInfo(program, record));
    EXPECT_EQ(record.fixed, (FileVersion{8u << 16, 1u << 16 | 2u}));
    EXPECT_EQ(record.file_version, "8.0");
    EXPECT_EQ(record.product_name, "Tevo Windows");
    EXPECT_EQ(record.comments, "a=b");
    EXPECT_EQ(record.company_name, "");
}

// For prefix/bin/lindral the reader falls back to prefix/lib/lindral/lindral.version when nothing
// lies beside the program.
TEST_F(EnvironmentCheckTest, AnInstalledProgramsRecordIsReadFromThePrivateLibraryFolder)
{
    // An installed prefix: the program in bin/, its record among the private libraries.
    const std::string prefix = top + "/prefix";
    std::filesystem::create_directories(prefix + "/bin");
    std::filesystem::create_directories(prefix + "/lib/lindral");
    write_file(prefix + "/bin/lindral", "");
    write_file(prefix + "/lib/lindral/lindral.version", "2.1.14.0\nProductName=Tevo Lindral\n");
    FileVersionInfo record;
    ASSERT_TRUE(ReadFileVersionInfo(prefix + "/bin/lindral", record));
    EXPECT_EQ(record.fixed, (FileVersion{2u << 16 | 1u, 14u << 16}));
    EXPECT_EQ(record.product_name, "Tevo Lindral");
    // A record beside the program comes first; a program outside a bin/ folder has only that.
    write_file(prefix + "/bin/lindral.version", "3.0.0.0\n");
    ASSERT_TRUE(ReadFileVersionInfo(prefix + "/bin/lindral", record));
    EXPECT_EQ(record.fixed, (FileVersion{3u << 16, 0u}));
    // The record in lib/lindral still exists at this point, so the refusal comes from the folder's
    // name and not from a missing file.
    std::filesystem::create_directories(prefix + "/tools");
    write_file(prefix + "/tools/lindral", "");
    EXPECT_FALSE(ReadFileVersionInfo(prefix + "/tools/lindral", record));
}

// Zeta is created before Alpha and expected first, which tells registry order from an order by
// name. The two environments differ in each optional setting, so one check covers both the given
// values and the fallbacks.
TEST_F(EnvironmentCheckTest, EnvironmentsComeInRegistryOrderWithTheirConfigurationsByName)
{
    make_local();
    const std::string zeta = top + "/tevo/zeta";
    const std::string alpha = top + "/tevo/alpha";
    set_string(HKEY_LOCAL_MACHINE, "Software\\Tevo\\Zeta", "TSE", zeta);
    // Without a "TSE" value a key is no environment; this one must be missing from the list of
    // two.
    set_string(HKEY_LOCAL_MACHINE, "Software\\Tevo\\NoTse", "Other", "x");
    set_string(HKEY_LOCAL_MACHINE, "Software\\Tevo\\Alpha", "TSE", alpha);
    // Zeta: "StoragePath" and a "Default" with its folder; a client version record.
    std::filesystem::create_directories(zeta + "/bin");
    write_file(zeta + "/bin/tw.exe.version", "8.0.0.0\nFileVersion=T40c\n");
    const std::string storage = top + "/configs";
    std::filesystem::create_directories(storage + "/d.twc"); // a folder, not a file
    // Three of these names count. The extension is matched and the names are sorted without regard
    // to case, giving A.twc, b.twc, c.TWC; "notes.txt" and the bare "twc" are left out.
    for (const char* name : {"b.twc", "A.twc", "c.TWC", "notes.txt", "twc"})
        write_file(storage + "/" + name, "[Remote]\n");
    set_string(HKEY_CURRENT_USER, "Software\\Tevo\\Zeta\\Configuration", "StoragePath", storage);
    // The folder here competes with "StoragePath" and loses: the files come from the storage path,
    // and just the name "b.twc" is kept as the default.
    set_string(HKEY_CURRENT_USER, "Software\\Tevo\\Zeta\\Configuration", "Default",
               "/elsewhere/b.twc");
    // Alpha: no "StoragePath", a "Default" without a folder, no version record.
    std::filesystem::create_directories(alpha + "/lib/user");
    write_file(alpha + "/lib/user/u.twc", "");
    // A default without a folder is not taken over: default_configuration stays empty although
    // u.twc exists. The storage path falls back to lib/user below the install folder.
    set_string(HKEY_CURRENT_USER, "Software\\Tevo\\Alpha\\Configuration", "Default", "u.twc");

    CheckInstalledEnvironment();

    const InstalledEnvironment* installed = installed_environment().get();
    ASSERT_NE(installed, nullptr);
    const ClientEnvironmentList& list = installed->client_environments();
    ASSERT_EQ(list.size(), 2u);
    const ClientEnvironment& first = *list[0];
    EXPECT_EQ(first.name, "Zeta");
    EXPECT_EQ(first.client_version, "T40c");
    EXPECT_EQ(first.install_folder, zeta);
    EXPECT_EQ(first.storage_path, storage);
    EXPECT_EQ(first.default_configuration, "b.twc");
    EXPECT_EQ(first.configuration_files, (std::vector<std::string>{"A.twc", "b.twc", "c.TWC"}));
    EXPECT_EQ(first.selected_configuration, "");
    const ClientEnvironment& second = *list[1];
    EXPECT_EQ(second.name, "Alpha");
    EXPECT_EQ(second.client_version, "");
    EXPECT_EQ(second.storage_path, alpha + "/lib/user");
    EXPECT_EQ(second.default_configuration, "");
    EXPECT_EQ(second.configuration_files, (std::vector<std::string>{"u.twc"}));

    EXPECT_EQ(second.install_folder, alpha);
    // The paths are the storage path joined with each configuration file's name.
    EXPECT_EQ(second.configuration_paths(), (std::vector<std::string>{alpha + "/lib/user/u.twc"}));
    FileVersion version;
    // Asks for the four numbers only. The call fails for Alpha's client, which has no record.
    EXPECT_TRUE(installed->read_file_version(zeta + "/bin/tw.exe", version));
    EXPECT_EQ(version, (FileVersion{8u << 16, 0}));
    EXPECT_FALSE(installed->read_file_version(alpha + "/bin/tw.exe", version));

    // The environment object stays installed and only its list is emptied. The references first
    // and second point into that list, so they must not be used from here on.
    FreeEnvironmentList();
    EXPECT_TRUE(installed->client_environments().empty());
}

// Third way to a storage path: no "StoragePath", but a default with a folder. That folder is then
// searched, and the default keeps its bare file name.
TEST_F(EnvironmentCheckTest, DefaultWithItsFolderGivesTheStoragePathWhenNoneIsSet)
{
    make_local();
    const std::string tse = top + "/tevo/one";
    set_string(HKEY_LOCAL_MACHINE, "Software\\Tevo\\One", "TSE", tse);
    std::filesystem::create_directories(top + "/cfg");
    write_file(top + "/cfg/main.twc", "");
    set_string(HKEY_CURRENT_USER, "Software\\Tevo\\One\\Configuration", "Default",
               top + "/cfg/main.twc");

    CheckInstalledEnvironment();
    const ClientEnvironmentList& list = installed_environment().get()->client_environments();
    ASSERT_EQ(list.size(), 1u);
    const ClientEnvironment& one = *list.front();
    EXPECT_EQ(one.storage_path, top + "/cfg");
    EXPECT_EQ(one.default_configuration, "main.twc");
    EXPECT_EQ(one.configuration_files, (std::vector<std::string>{"main.twc"}));
}

// The browser is usable from 4.71.1008.3 and the help view from 4.73.8252. The rows sit on these
// borders: 4.73.8251 is one too low, while "5" suffices because its first part already exceeds 4.
TEST_F(EnvironmentCheckTest, ViewsAreUsableFromTheirMinimumVersionsOn)
{
    make_local();
    // A navigator above its minimum keeps its own report out of the prompt counts below.
    register_navigator(top + "/nav/sitewalker.so", "2.6.0.0");
    const struct
    {
        const char* browser;
        const char* help;
        const char* browser_text;
        bool browser_usable;
        const char* help_text;
        bool help_usable;
    } cases[] = {
        {"6.4.2", "6.4.2", "6.4.2", true, "6.4.2", true},
        {"10.0.1", "4.73.8252", "10.0.1", true, "4.73.8252", true},
        {"4.71.1008.3", "4.73.8251", "4.71.1008.3", true, "4.73.8251", false},
        {"4.70", "", "4.70", false, "Not Installed", false},
        {"", "5", "Not Installed", false, "5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.browser) + " / " + c.help);
        browser = c.browser;
        help = c.help;
        // The recorder keeps its texts from row to row; without this the count would include
        // earlier reports.
        prompts.texts.clear();
        CheckInstalledEnvironment();
        const InstalledControls& found = installed_controls().get();
        EXPECT_EQ(found.system_name, "");
        EXPECT_EQ(found.browser_version, c.browser_text);
        EXPECT_EQ(found.browser_usable, c.browser_usable);
        EXPECT_EQ(found.help_version, c.help_text);
        EXPECT_EQ(found.help_usable, c.help_usable);
        // Only the browser is reported; a help view too old says nothing.
        ASSERT_EQ(prompts.texts.size(), c.browser_usable ? 0u : 1u);
        if (!c.browser_usable) {
            EXPECT_TRUE(starts_with(prompts.texts[0], browser_message));
            EXPECT_NE(prompts.texts[0].find("Install version 4.71.1008.3 or newer."),
                      std::string::npos);
        }
    }
    // No system name is no fault.
    EXPECT_EQ(log_text(), "");
}

// With no version function installed, both views report the version of the running Qt library,
// which lies above both minimums.
TEST_F(EnvironmentCheckTest, WithoutFunctionsTheViewsAreVersionedAsQt)
{
    browser_view_version().install({});
    help_view_version().install({});
    make_local();
    register_navigator(top + "/nav/sitewalker.so", "2.6.0.0");
    CheckInstalledEnvironment();
    EXPECT_EQ(installed_controls().get().browser_version, qVersion());
    EXPECT_TRUE(installed_controls().get().browser_usable);
    EXPECT_EQ(installed_controls().get().help_version, qVersion());
    EXPECT_TRUE(installed_controls().get().help_usable);
    EXPECT_TRUE(prompts.texts.empty());
}

TEST_F(EnvironmentCheckTest, NavigatorIsUsableFromItsFourPartMinimumOn)
{
    make_local();
    const struct
    {
        const char* version; // "" for no version record
        const char* text;
        bool usable;
        // Refers to one of the constants above, which outlive the table.
        const std::string& message; // the report when not usable
    } cases[] = {
        {"2.5.9.9", "2.5.9.9", true, navigator_message},
        {"2.5.9.8", "2.5.9.8", false, navigator_message},
        {"2.5.10.0", "2.5.10.0", true, navigator_message},
        {"2.6.0.0", "2.6.0.0", true, navigator_message},
        {"3.0.0.0", "3.0.0.0", true, navigator_message},
        {"1.99.99.99", "1.99.99.99", false, navigator_message},
        // No control at all is reported as missing, not as the wrong version.
        {"", "Not Installed", false, missing_navigator_message},
    };
    // The space in the folder's name is what makes the quoted registration below a real case.
    const std::string path = top + "/my nav/sitewalker.so";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        register_navigator(path, c.version);
        // A quoted registration finds the same file.
        set_string(HKEY_CLASSES_ROOT, navigator_clsid_key, "", "\"" + path + "\"");
        // register_navigator has just written a record holding an empty line; the last row wants
        // no record file at all.
        if (!*c.version)
            std::filesystem::remove(path + ".version");
        prompts.texts.clear();
        CheckInstalledEnvironment();
        EXPECT_EQ(installed_controls().get().navigator_version, c.text);
        EXPECT_EQ(installed_controls().get().navigator_usable, c.usable);
        // On the local installation a control too old is only reported.
        ASSERT_EQ(prompts.texts.size(), c.usable ? 0u : 1u);
        if (!c.usable) {
            EXPECT_TRUE(starts_with(prompts.texts[0], c.message)) << prompts.texts[0];
            EXPECT_NE(prompts.texts[0].find("Install version 2.5.9.9 or newer."),
                      std::string::npos);
        }
        EXPECT_FALSE(std::filesystem::exists(plugin_copy()));
    }
    // A registration whose file does not exist counts the same as no control.
    set_string(HKEY_CLASSES_ROOT, navigator_clsid_key, "", top + "/nowhere.so");
    CheckInstalledEnvironment();
    EXPECT_EQ(installed_controls().get().navigator_version, "Not Installed");
}

// Everything else calls for a self-install: a central installation, a registered control that is
// too old and a newer one in "bin". Only the missing browser holds it back. The registered version
// is still read and shown.
TEST_F(EnvironmentCheckTest, WithoutABrowserTheNavigatorIsNeitherReportedNorInstalled)
{
    browser = "";
    register_navigator(top + "/nav/sitewalker.so", "2.5.9.8");
    put_navigator_in_bin("2.6.0.0");
    ASSERT_FALSE(is_local_installation());

    CheckInstalledEnvironment();
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_TRUE(starts_with(prompts.texts[0], browser_message));
    EXPECT_EQ(installed_controls().get().navigator_version, "2.5.9.8");
    EXPECT_FALSE(installed_controls().get().navigator_usable);
    EXPECT_FALSE(std::filesystem::exists(plugin_copy()));
    EXPECT_EQ(get_string(HKEY_CLASSES_ROOT, navigator_clsid_key), top + "/nav/sitewalker.so");
}

TEST_F(EnvironmentCheckTest, CentralInstallationInstallsANewerNavigatorForTheUser)
{
    register_navigator(top + "/nav/sitewalker.so", "2.5.9.8");
    put_navigator_in_bin("2.6.0.0");
    ASSERT_FALSE(is_local_installation());

    CheckInstalledEnvironment();
    EXPECT_TRUE(prompts.texts.empty());
    EXPECT_TRUE(std::filesystem::exists(plugin_copy()));
    EXPECT_EQ(get_string(HKEY_CLASSES_ROOT, navigator_clsid_key), plugin_copy());
    EXPECT_EQ(installed_controls().get().navigator_version, "2.6.0.0");
    EXPECT_TRUE(installed_controls().get().navigator_usable);
}

TEST_F(EnvironmentCheckTest, CentralInstallationChecksTheCopyOnceAndThenReports)
{
    register_navigator(top + "/nav/sitewalker.so", "2.5.9.7");
    put_navigator_in_bin("2.5.9.8");
    // An older copy's record in the plug-in folder must not stand for the new copy.
    std::filesystem::create_directories(navigator_plugin_folder());
    write_file(plugin_copy() + ".version", "9.9.9.9\n");

    CheckInstalledEnvironment();
    // Copied, registered, checked again: still too old, reported once.
    EXPECT_TRUE(std::filesystem::exists(plugin_copy()));
    EXPECT_EQ(get_string(HKEY_CLASSES_ROOT, navigator_clsid_key), plugin_copy());
    EXPECT_EQ(installed_controls().get().navigator_version, "2.5.9.8");
    EXPECT_FALSE(installed_controls().get().navigator_usable);
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_TRUE(starts_with(prompts.texts[0], navigator_message));
}

// Either failure must leave the old registration in place, as the user would otherwise be pointed
// at a file that is absent or cannot be loaded.
TEST_F(EnvironmentCheckTest, FailedSelfInstallReportsWithoutRegistering)
{
    const struct
    {
        const char* name;
        bool library_in_bin;
        bool loadable;
    } cases[] = {
        {"nothing to copy", false, false},
        {"a copy that does not load", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        register_navigator(top + "/nav/sitewalker.so", "2.5.9.8");
        // Makes each row start without a library in "bin"; removing a file that is not there is no
        // error.
        std::filesystem::remove(bin_folder + "/" + navigator_library_name);
        if (c.library_in_bin) {
            write_file(bin_folder + "/" + navigator_library_name, "not a library");
            // The version is high enough, so loading is the only thing that can fail in this row.
            write_file(bin_folder + "/" + navigator_library_name + ".version", "3.0.0.0\n");
        }
        prompts.texts.clear();
        CheckInstalledEnvironment();
        ASSERT_EQ(prompts.texts.size(), 1u);
        EXPECT_TRUE(starts_with(prompts.texts[0], navigator_message));
        EXPECT_EQ(get_string(HKEY_CLASSES_ROOT, navigator_clsid_key), top + "/nav/sitewalker.so");
        EXPECT_FALSE(installed_controls().get().navigator_usable);
    }
}

// The minimum depends on the kind of version: T40c for those starting with "T", 7.1a for the rest,
// the empty one included. One minimum would not do, since a letter ranks above a number and "T40b"
// would pass 7.1a.
TEST_F(EnvironmentCheckTest, ClientVersionsOlderThanTheirMinimumAsk)
{
    const struct
    {
        const char* version;
        bool asked;
        const char* minimum;
    } cases[] = {
        {"T40b", true, "T40c"}, {"T40c", false, ""}, {"T41", false, ""}, {"8.0", false, ""},
        {"7.1", true, "7.1a"},  {"10.0", false, ""}, {"", true, "7.1a"},
    };
    for (const auto& c : cases) {
        // Both answers are tried for each version, so a version that needs no question is shown to
        // be accepted whatever the recorder would answer.
        for (const int answer : {IDYES, IDNO}) {
            SCOPED_TRACE(std::string(c.version) + (answer == IDYES ? " Yes" : " No"));
            prompts.texts.clear();
            prompts.answer = answer;
            const bool accepted = CheckClientVersion(c.version);
            // Only a "No" to a question that was really asked refuses the client: "T40b" with IDNO
            // gives false, "T41" with IDNO gives true.
            EXPECT_EQ(accepted, !c.asked || answer == IDYES);
            ASSERT_EQ(prompts.texts.size(), c.asked ? 1u : 0u);
            if (c.asked) {
                EXPECT_NE(prompts.texts[0].find(std::string("must be version ") + c.minimum +
                                                " or newer"),
                          std::string::npos);
            }
        }
    }
}
