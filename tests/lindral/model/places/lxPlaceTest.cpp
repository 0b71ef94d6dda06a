/*
 * Checks the path lxPlace gives for a file name and a kind, with the program running from the bin
 * folder of one temporary installation folder. A global environment makes that folder and has the
 * program folder found before the first test; the fixture then sets the root, the log folder and
 * the cache folder finder for each test and clears them afterwards. Most checks go through
 * path_of, which builds a fresh place and asks it once. The expected paths lie below the program's
 * parent, the installation root, the user's own folders or the folder the finder returns. An empty
 * path stands for failure.
 */
#include <model/places/lxPlace.h>

#include <model/places/Installation.h>
#include <platform/Folders.h>
#include <platform/RegKey.h>
#include <model/places/LogError.h>

#include <support/PlatformFixture.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The program folder is found once per process, so every test here runs as the program
// "<T>/bin/lindral" of one installation folder T.
class ProgramFolderEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string; afterwards it holds the name of the folder really made.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lindral-places-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // Stored before the next assertion, which leaves SetUp when it fails, so that TearDown
        // still knows which folder to remove.
        folder() = pattern;
        ::setenv("LINDRAL_PROGRAM_DIR", (folder() + "/bin").c_str(), 1);
        // This first question has to come while the variable is set, because its answer holds for
        // the whole process. The variable can go right after it. The answer ends in a slash
        // although the variable's value does not.
        ASSERT_EQ(aPlace::find_program_folder(), folder() + "/bin/");
        ::unsetenv("LINDRAL_PROGRAM_DIR");
    }

    void TearDown() override
    {
        // With an error code, remove_all reports a failure instead of throwing, so a leftover
        // folder does not fail the run.
        std::error_code ignored;
        std::filesystem::remove_all(folder(), ignored);
    }

    static std::string& folder()
    {
        // A static inside the function is built at first use, so the environment and the fixture
        // share one string without depending on the order in which globals are initialised.
        static std::string t;
        return t;
    }
};

// The initialiser runs before main, which registers the environment in time for the first test.
// GoogleTest owns the object from then on, so nothing here deletes it.
const auto* const program_folder_environment =
    ::testing::AddGlobalTestEnvironment(new ProgramFolderEnvironment);

class lxPlaceTest : public PlatformFixture
{
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        t = ProgramFolderEnvironment::folder();
        forget_installation_facts();
        SetRootFolder(t);
        // The lambda reads top through this at each call, so it must not stay installed after the
        // fixture is gone; TearDown replaces it with an empty one.
        log_folder_source().install([this] { return top + "/logs"; });
        lxPlace::cache_folder_finder().install({});
    }

    void TearDown() override
    {
        // Tests install finders that may refer to their own local variables. Those are gone by
        // now, so the finder is cleared before anything else is undone.
        lxPlace::cache_folder_finder().install({});
        log_folder_source().install({});
        SetRootFolder("");
        forget_installation_facts();
        PlatformFixture::TearDown();
    }

    static std::string path_of(const char* file, const char* kind)
    {
        // The place lives only for this call; returning a std::string gives the caller a copy that
        // does not depend on it.
        lxPlace place(file, kind);
        return place.get_path();
    }

    // Records the location as the machine's installation. A failed assertion only leaves this
    // helper, so the calling test reports the failure but runs on.
    void make_local(const std::string& location)
    {
        RegKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo\\Lindral"), ERROR_SUCCESS);
        ASSERT_EQ(key.SetString("Location", location), ERROR_SUCCESS);
        // Comes after the registry value is written, so that the next question is answered from
        // the new value.
        forget_installation_facts();
    }

    void remove_user_data_folder()
    {
        // A plain file takes the place of the data folder's parent. No folder can be made below a
        // file, whatever rights the test runs with.
        write_file(top + "/not-a-folder", "");
        ::setenv("XDG_DATA_HOME", (top + "/not-a-folder/data").c_str(), 1);
    }

    std::string t; // the installation folder; the program runs from t + "/bin"
};

TEST_F(lxPlaceTest, MetafileLiesInTheTvmFolderOfTheProgramsParent)
{
    EXPECT_EQ(path_of("lindral.tvm", "metafile"), t + "/tvm/lindral.tvm");
    // An empty file name gives the folder with its trailing slash, not a failure.
    EXPECT_EQ(path_of("", "metafile"), t + "/tvm/");
}

// An installed program (<prefix>/bin/lindral) reads its read-only data from <prefix>/share/lindral;
// the program's own folder and the installation's kinds stay where they were.
TEST_F(lxPlaceTest, ReadOnlyKindsOfAnInstalledProgramLieInItsShareFolder)
{
    const std::string share = t + "/share/lindral";
    // The share folder alone makes the program count as installed; its tvm, resources and lang
    // folders are not needed for the paths.
    std::filesystem::create_directories(share);
    const struct
    {
        const char* kind;
        const char* file;
        std::string want;
    } cases[] = {
        {"metafile", "m.tvm", share + "/tvm/m.tvm"},
        {"bitmap_directory", "ignored", share + "/resources"},
        {"bitmap", "logo32.bmp", share + "/resources/logo32.bmp"},
        {"lang", "de.txt", share + "/lang/de.txt"},
        {"bin", "ignored", t + "/bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.file);
        EXPECT_EQ(path_of(c.file, c.kind), c.want);
    }
    // The installation folder is shared by all tests of the process, so a share folder left behind
    // would change their results. The check after it also shows that the folder is looked for at
    // each question and not remembered.
    std::filesystem::remove_all(t + "/share");
    EXPECT_EQ(path_of("m.tvm", "metafile"), t + "/tvm/m.tvm");
}

TEST_F(lxPlaceTest, BasePlaceIsTheProgramFolder)
{
    aPlace place("ignored", "metafile");
    EXPECT_EQ(std::string(place.get_path()), t + "/bin/");
}

// The program kinds follow the program's own parent folder, the installation kinds the root
// fixed at start-up; a central installation started with another root tells them apart.
TEST_F(lxPlaceTest, KindsBelowTheProgramAndTheInstallationRoot)
{
    const std::string root = top + "/central";
    SetRootFolder(root);
    // Rows with the file name "ignored" are kinds that give a folder: the name must not turn up in
    // the path.
    const struct
    {
        const char* kind;
        const char* file;
        std::string want;
    } cases[] = {
        {"metafile", "m.tvm", t + "/tvm/m.tvm"},
        {"bitmap_directory", "ignored", t + "/resources"},
        {"bitmap", "logo32.bmp", t + "/resources/logo32.bmp"},
        {"bin", "ignored", t + "/bin"},
        {"lang", "de.txt", t + "/lang/de.txt"},
        {"templates", "ignored", root + "/templates"},
        {"msg", "ignored", root + "/msg"},
        {"help", "index.htm", root + "/help/index.htm"},
        {"help", "", root + "/help/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.file);
        EXPECT_EQ(path_of(c.file, c.kind), c.want);
    }
}

// Workplace documents are the user's documents: the desktop's documents folder, as the user's
// folder settings name it, else ~/Documents; never a folder below the installation.
TEST_F(lxPlaceTest, WorkplaceDocumentsLieInTheUsersDocumentsFolder)
{
    const std::string prefix = top + "/usr";
    std::filesystem::create_directories(prefix + "/share/lindral");
    // Each root is also recorded as the local installation, the case in which a path below the
    // root would be most likely. The documents path must come out the same for all three.
    for (const std::string& root : {t, top + "/central", prefix}) {
        SCOPED_TRACE(root);
        SetRootFolder(root);
        make_local(root);
        EXPECT_EQ(path_of("My Work.lxd", "lindraldoc"), top + "/home/Documents/My Work.lxd");
        EXPECT_EQ(path_of("", "lindraldoc"), top + "/home/Documents/");
    }
    // Written after the loop has already asked, so the new folder only shows up if the settings
    // are read again.
    write_file(top + "/config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(path_of("a.lxd", "lindraldoc"), top + "/home/Dokumente/a.lxd");
}

// An installed prefix recorded as the local installation is no folder its users write: what the
// installation keeps for them lies in their own data folder, what its administrator puts there
// with the machine's settings.
TEST_F(lxPlaceTest, TheLocalInstallationInAnInstalledPrefixWritesIntoTheUsersFolders)
{
    const std::string prefix = top + "/opt/lindral";
    std::filesystem::create_directories(prefix + "/share/lindral");
    SetRootFolder(prefix);
    make_local(prefix);
    // Without this the test could pass for the wrong reason, since a central installation gives
    // the same log and cache paths.
    ASSERT_TRUE(is_local_installation());
    const struct
    {
        const char* kind;
        const char* file;
        std::string want;
    } cases[] = {
        {"log", "lxError.log", top + "/data/lindral/log/lxError.log"},
        {"cache_directory", "ignored", top + "/data/lindral/cache"},
        {"templates", "ignored", top + "/data/lindral/templates"},
        {"msg", "ignored", prefix + "/etc/lindral/msg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(path_of(c.file, c.kind), c.want);
    }
    for (const char* folder : {"/log", "/cache", "/templates"})
        EXPECT_FALSE(Folders::exists(prefix + folder)) << folder;
}

TEST_F(lxPlaceTest, LogAndCacheOfACentralInstallationArePerUser)
{
    // No location is recorded in this test, so the installation counts as central.
    EXPECT_EQ(path_of("lxError.log", "log"), top + "/data/lindral/log/lxError.log");
    EXPECT_EQ(path_of("ignored", "cache_directory"), top + "/data/lindral/cache");
    // The per-user folders are made by the routine that gives them.
    EXPECT_TRUE(Folders::is_folder(top + "/data/lindral/log"));
    EXPECT_TRUE(Folders::is_folder(top + "/data/lindral/cache"));
}

TEST_F(lxPlaceTest, LogAndCacheOfTheLocalInstallationAreInTheRoot)
{
    make_local(t);
    EXPECT_EQ(path_of("lxError.log", "log"), t + "/log/lxError.log");
    EXPECT_EQ(path_of("ignored", "cache_directory"), t + "/cache");
    EXPECT_FALSE(Folders::exists(top + "/data/lindral"));
}

TEST_F(lxPlaceTest, WithoutUserDataFolderLogAndCacheFailInsteadOfFallingBack)
{
    remove_user_data_folder();
    EXPECT_EQ(path_of("lxError.log", "log"), "");
    EXPECT_EQ(path_of("", "log"), "");
    EXPECT_EQ(path_of("", "cache_directory"), "");
    // The message goes to the folder of the installed log source, top + "/logs", which does not
    // depend on the missing data folder.
    EXPECT_NE(read_file(top + "/logs/lxError.log")
                  .find("Error 030 : Failed to retrieve Application Data path."),
              std::string::npos);
}

TEST_F(lxPlaceTest, WithoutRootFolderRootKindsFailInsteadOfLandingAtTheFileSystemRoot)
{
    // A local installation whose recorded location and root are both unknown.
    SetRootFolder("");
    make_local("");
    // Joined to an empty root, "templates" would become "/templates". Log and cache belong in the
    // list because a local installation keeps them in its root.
    for (const char* kind : {"templates", "msg", "help", "log", "cache_directory"}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(path_of("file", kind), "");
    }
}

TEST_F(lxPlaceTest, DocumentKindsLieBelowTheActiveDocumentsCacheFolder)
{
    const std::string c = top + "/cache/PC_3";
    lxPlace::cache_folder_finder().install([c] { return c; });
    const struct
    {
        const char* kind;
        const char* file;
        std::string want;
    } cases[] = {
        {"business_process_diagram", "p_1.tpd", c + "/processes/p_1.tpd"},
        {"business_process_diagram", "", c + "/processes/"},
        {"process_directory", "ignored", c + "/processes"},
        {"help_directory", "ignored", c + "/Help"},
        {"help_file", "h_1.txt", c + "/Help/h_1.txt"},
        {"component_icons_directory", "ignored", c + "/icons"},
        {"component_icons", "logo16.bmp", c + "/icons/logo16.bmp"},
        {"erp_nodes_directory", "ignored", c + "/erpNodes"},
        {"pxb_nodes_directory", "ignored", c + "/pxbNodes"},
        {"pxb_attributes_directory", "ignored", c + "/pxbAttributes"},
        // Kinds compare exactly; any other kind is the cache folder itself.
        {"Help_File", "h_1.txt", c},
        {"unknown_kind", "x", c},
        {"", "x", c},
    };
    for (const auto& r : cases) {
        SCOPED_TRACE(std::string(r.kind) + " " + r.file);
        EXPECT_EQ(path_of(r.file, r.kind), r.want);
    }
    // A null kind is treated like an unknown one and gives the cache folder itself.
    lxPlace no_kind("x", nullptr);
    EXPECT_EQ(std::string(no_kind.get_path()), c);
}

TEST_F(lxPlaceTest, DocumentKindsFailWithoutActiveDocumentOrCacheFolder)
{
    // SetUp left no finder installed, which stands for no active document; the finder below is
    // there but returns an empty folder. Both must give an empty path, even for an unknown kind,
    // which would otherwise give the cache folder itself.
    EXPECT_EQ(path_of("p_1.tpd", "business_process_diagram"), "");
    lxPlace::cache_folder_finder().install([] { return std::string(); });
    EXPECT_EQ(path_of("p_1.tpd", "business_process_diagram"), "");
    EXPECT_EQ(path_of("", "erp_nodes_directory"), "");
    EXPECT_EQ(path_of("", "unknown_kind"), "");
}

TEST_F(lxPlaceTest, EveryAskResolvesAnew)
{
    std::string active = top + "/cache/first";
    // Captured by reference, so changing active below changes what the finder returns. The same
    // place is asked twice, which shows that the path is worked out in get_path and not in the
    // constructor.
    lxPlace::cache_folder_finder().install([&active] { return active; });
    lxPlace place("", "erp_nodes_directory");
    EXPECT_EQ(std::string(place.get_path()), top + "/cache/first/erpNodes");
    active = top + "/cache/second";
    EXPECT_EQ(std::string(place.get_path()), top + "/cache/second/erpNodes");
}

} // namespace
