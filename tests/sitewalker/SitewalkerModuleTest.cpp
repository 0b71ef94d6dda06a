// The control's library as the program meets it: registered into a temporary registry, then
// created by class id and by ProgID.
#include <sitewalker/core/SitewalkerIds.h>

#include <com/Com.h>

#include <platform/RegKey.h>
#include <support/PlatformFixture.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Loads the control's built library through the COM calls a program uses and checks its effect on
// the registry. SetUp starts COM and collects debug texts, TearDown undoes both. A test registers
// the library, reads keys under HKEY_CLASSES_ROOT through the two static helpers, creates objects,
// or unregisters again. The outcome of the category steps is visible only in those keys and in the
// collected texts, because a failure there does not change the result of registration.
class SitewalkerModuleTest : public PlatformFixture
{
protected:
    // The base fixture goes first, so COM starts inside the environment it prepares. The sink
    // captures this object and appends to `debug`, so it must not outlive the test.
    void SetUp() override
    {
        PlatformFixture::SetUp();
        CoInitialize();
        SetDebugTextSink([this](std::string_view text) { debug.emplace_back(text); });
    }

    // Undoes SetUp in reverse. The forced category failure is cleared as well, since it is set
    // outside the fixture object and would otherwise reach the next test.
    void TearDown() override
    {
        SetCategoryManagerFailure(S_OK);
        SetDebugTextSink({});
        CoUninitialize();
        PlatformFixture::TearDown();
    }

    // The value, or "(none)" where the key or value does not exist.
    static std::string value(const std::string& key_path, const char* name = "")
    {
        RegKey key;
        if (key.Open(HKEY_CLASSES_ROOT, key_path) != ERROR_SUCCESS)
            return "(none)";
        std::string text;
        // A key that opens but lacks the name gives "(no value)", while "(none)" stands for a key
        // that does not open. An empty string therefore means that the value is there and empty.
        if (key.QueryString(name, text) != ERROR_SUCCESS)
            return "(no value)";
        return text;
    }

    static bool exists(const std::string& key_path)
    {
        RegKey key;
        return key.Open(HKEY_CLASSES_ROOT, key_path) == ERROR_SUCCESS;
    }

    std::vector<std::string> debug;
    // The registry is expected to hold this exact path, so it is made absolute and free of links
    // first. canonical() throws when the file does not exist, so without a built library no test
    // of this fixture starts.
    const std::string library = std::filesystem::canonical(SITEWALKER_MODULE).string();
    const std::string control = "CLSID\\" + StringFromCLSID(CLSID_Sitewalker);
    const std::string page = "CLSID\\" + StringFromCLSID(CLSID_SitewalkerPropPage);
    const std::string typelib = "TypeLib\\" + StringFromCLSID(LIBID_SITEWALKERLib);
    const std::string scripting =
        "Component Categories\\" + StringFromCLSID(CATID_SafeForScripting);
    const std::string initializing =
        "Component Categories\\" + StringFromCLSID(CATID_SafeForInitializing);
};

} // namespace

TEST_F(SitewalkerModuleTest, RegistrationWritesBothClassesTheLibraryAndTheCategories)
{
    // The second round registers over the keys of the first and must give the same values, again
    // without a debug text.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(RegisterServerLibrary(library), S_OK) << "registering again succeeds too";
        // An empty name reads the key's default value. Two rows expect an empty text: Control and
        // Insertable are marker keys, whose presence is what counts. The property page's
        // MiscStatus is expected as "(none)", so that key must not be written for the page.
        const struct
        {
            std::string key;
            const char* name;
            std::string want;
        } cases[] = {
            {control, "", "Sitewalker Control"},
            {control + "\\InprocServer32", "", library},
            {control + "\\InprocServer32", "ThreadingModel", "Apartment"},
            {control + "\\ProgID", "", "SITEWALKER.SitewalkerCtrl.1"},
            {control + "\\MiscStatus", "", "0"},
            {control + "\\MiscStatus\\1", "", "131473"},
            {control + "\\TypeLib", "", StringFromCLSID(LIBID_SITEWALKERLib)},
            {control + "\\Version", "", "1.0"},
            {control + "\\Control", "", ""},
            {control + "\\Insertable", "", ""},
            {"SITEWALKER.SitewalkerCtrl.1\\CLSID", "", StringFromCLSID(CLSID_Sitewalker)},
            {page, "", "Sitewalker Property Page"},
            {page + "\\InprocServer32", "", library},
            {page + "\\ProgID", "", "SITEWALKER.SitewalkerPropPage.1"},
            {page + "\\MiscStatus", "", "(none)"},
            {"SITEWALKER.SitewalkerPropPage.1\\CLSID", "",
             StringFromCLSID(CLSID_SitewalkerPropPage)},
            {typelib + "\\1.0", "", "Sitewalker OLE Control module"},
            {typelib + "\\1.0\\409\\linux", "", library},
            {scripting, "409", "Controls that are safely scriptable"},
            {initializing, "409", "Controls safely initializable from persistent data"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.key + " " + c.name);
            EXPECT_EQ(value(c.key, c.name), c.want);
        }
        // Implementing a category is a key of its own below the class, separate from the
        // category's description checked above; both steps have to succeed for these keys to be
        // there.
        for (const GUID& category : {CATID_SafeForScripting, CATID_SafeForInitializing})
            EXPECT_TRUE(exists(control + "\\Implemented Categories\\" + StringFromCLSID(category)));
        EXPECT_EQ(debug, std::vector<std::string>{});
    }
}

TEST_F(SitewalkerModuleTest, FailingCategoriesLeaveOnlyDebugTexts)
{
    // From here on the category steps fail with this code. Each of the four, two creations and
    // then two registrations, reports its own text and the next one still runs, which the list
    // below fixes in order.
    SetCategoryManagerFailure(REGDB_E_CLASSNOTREG);
    EXPECT_EQ(RegisterServerLibrary(library), S_OK);
    EXPECT_EQ(debug, (std::vector<std::string>{
                         "Failed to create component category (scriptable)!\n",
                         "Failed to create component category (persistence)!\n",
                         "Failed to register control as safe for scripting!\n",
                         "Failed to register control as safe for initializing!\n",
                     }));
    EXPECT_FALSE(exists(scripting));
    EXPECT_FALSE(exists(control + "\\Implemented Categories"));
    // The class itself is registered in spite of the failed categories, so an object can still be
    // made.
    ComPtr<IDispatch> object;
    EXPECT_EQ(CoCreateInstance(CLSID_Sitewalker, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               object.put_void()),
              S_OK);
    EXPECT_EQ(UnregisterServerLibrary(library), S_OK) << "unregistering ignores the categories";
}

TEST_F(SitewalkerModuleTest, UnregisteringRemovesTheClassesButKeepsTheCategories)
{
    // Nothing is registered yet, so there is no type library to remove and the call reports that.
    // The last line of the test expects the same answer after a complete removal, so unregistering
    // twice is not silently accepted.
    EXPECT_EQ(UnregisterServerLibrary(library), SELFREG_E_TYPELIB) << "never registered";
    ASSERT_EQ(RegisterServerLibrary(library), S_OK);
    EXPECT_EQ(UnregisterServerLibrary(library), S_OK);
    for (const std::string& key :
         {control, page, typelib, std::string("SITEWALKER.SitewalkerCtrl.1"),
          std::string("SITEWALKER.SitewalkerPropPage.1")}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(exists(key));
    }
    // The category keys stay because they do not belong to this library alone: other controls may
    // implement the same categories and rely on their descriptions.
    EXPECT_TRUE(exists(scripting));
    EXPECT_TRUE(exists(initializing));
    EXPECT_EQ(UnregisterServerLibrary(library), SELFREG_E_TYPELIB);
}

TEST_F(SitewalkerModuleTest, BothClassesAreCreatedByClassIdAndProgId)
{
    // The same request that succeeds after registration fails before it, which shows that the
    // class is found through the registry and not by being linked into the test.
    ComPtr<IDispatch> object;
    EXPECT_EQ(CoCreateInstance(CLSID_Sitewalker, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               object.put_void()),
              REGDB_E_CLASSNOTREG);
    ASSERT_EQ(RegisterServerLibrary(library), S_OK);
    for (const char* prog_id : {SitewalkerCtrlProgID, SitewalkerPropPageProgID}) {
        SCOPED_TRACE(prog_id);
        // The ProgID is first turned into a class id through the registry, then the object is made
        // from that id, so the loop covers both lookups for both classes.
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(prog_id, clsid), S_OK);
        ComPtr<IDispatch> created;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   created.put_void()),
                  S_OK);
        EXPECT_NE(created.get(), nullptr);
    }
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(CoCreateInstance(CLSID_Sitewalker, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               unknown.put_void()),
              S_OK);
}

TEST_F(SitewalkerModuleTest, FileVersionBesideTheLibraryIsRecentEnough)
{
    // The version stands in a text file named after the library with ".version" added. All four
    // numbers must be read, or the comparison below would run on the zeros that `parts` starts
    // with.
    std::string text = read_file(library + ".version");
    unsigned parts[4] = {};
    ASSERT_EQ(std::sscanf(text.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]),
              4)
        << text;
    const std::vector<unsigned> version(parts, parts + 4);
    EXPECT_GE(version, (std::vector<unsigned>{2, 5, 9, 9}));
}

TEST_F(SitewalkerModuleTest, CategoryDescriptionIsCutTo127Characters)
{
    // 128 characters lose one and 127 stay whole, which fixes the limit from both sides. The
    // rounds write the same value, so the last one also shows that 5 characters fully replace the
    // 127 written before.
    const struct
    {
        std::size_t length;
        std::size_t kept;
    } cases[] = {{200, 127}, {128, 127}, {127, 127}, {5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // The language is given as the number 1033, and the value's name is that number in
        // hexadecimal, 409.
        ASSERT_EQ(RegisterCategory(CATID_SafeForScripting, 1033, std::string(c.length, 'd')), S_OK);
        EXPECT_EQ(value(scripting, "409"), std::string(c.kept, 'd'));
    }
}
