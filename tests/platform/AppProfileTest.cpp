/*
 * Checks how an application's settings are kept as sections and entries in the user's registry
 * hive. Values are written through one profile object, then read back through another or straight
 * from the registry, which shows that the objects share nothing but the hive. The other tests
 * cover what a reader gets when an entry is absent or of another type, and what happens when the
 * hive takes no writes.
 */
#include <platform/AppProfile.h>
#include <platform/RegKey.h>

#include <support/PlatformFixture.h>

#include <string>
#include <vector>

namespace {

class AppProfileTest : public PlatformFixture
{
};

TEST_F(AppProfileTest, EntriesLiveUnderTheCompanyAndApplicationKey)
{
    AppProfile profile("Tevo", "Lindral");
    ASSERT_TRUE(profile.WriteProfileInt("Options", "Maximized", 1));
    ASSERT_TRUE(profile.WriteProfileString("Settings", "UserStartup", "-quiet"));
    const std::vector<unsigned char> rect{10, 0, 0, 0, 20, 0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0};
    ASSERT_TRUE(profile.WriteProfileBinary("Options", "FrameRect", rect));

    RegKey key;
    std::uint32_t number = 0;
    // The key is built from both constructor names and the section, and an integer is stored as a
    // DWORD.
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, "Software\\Tevo\\Lindral\\Options"), ERROR_SUCCESS);
    ASSERT_EQ(key.QueryDword("Maximized", number), ERROR_SUCCESS);
    EXPECT_EQ(number, 1u);

    // Company, application, section and entry are all found whatever their case.
    AppProfile reader("tevo", "LINDRAL");
    std::vector<unsigned char> read;
    EXPECT_EQ(reader.GetProfileInt("options", "maximized", 0), 1);
    EXPECT_EQ(reader.GetProfileString("Settings", "UserStartup"), "-quiet");
    ASSERT_TRUE(reader.GetProfileBinary("Options", "FrameRect", read));
    EXPECT_EQ(read, rect);
}

TEST_F(AppProfileTest, MissingOrMistypedEntriesGiveTheDefault)
{
    AppProfile profile("Tevo", "Lindral");
    ASSERT_TRUE(profile.WriteProfileString("Options", "Maximized", "1"));
    ASSERT_TRUE(profile.WriteProfileInt("Settings", "UserStartup", 5));
    ASSERT_TRUE(profile.WriteProfileInt("Options", "Negative", -2));
    std::vector<unsigned char> bytes{1};

    EXPECT_EQ(profile.GetProfileInt("Options", "Maximized", 0), 0); // stored as text
    EXPECT_EQ(profile.GetProfileInt("Options", "Missing", 9), 9);
    EXPECT_EQ(profile.GetProfileInt("Nothing", "Maximized", 9), 9);
    // The number is stored in 32 unsigned bits, so -2 must come back with its sign and not as
    // 4294967294.
    EXPECT_EQ(profile.GetProfileInt("Options", "Negative", 0), -2);
    EXPECT_EQ(profile.GetProfileString("Settings", "UserStartup", "dflt"), "dflt"); // a number
    EXPECT_EQ(profile.GetProfileString("Settings", "Missing"), "");
    // A read that fails leaves the caller's buffer as it was, here with its single byte 1.
    EXPECT_FALSE(profile.GetProfileBinary("Options", "Maximized", bytes));
    EXPECT_EQ(bytes, std::vector<unsigned char>{1});
}

TEST_F(AppProfileTest, TheRecentFileListCanBeWrittenAnew)
{
    AppProfile profile("Tevo", "Lindral");
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(profile.WriteProfileString("Recent File List", "File" + std::to_string(i),
                                               "/docs/" + std::to_string(i) + ".lxd"));
    // Four entries are deleted and one is written, so a remaining File2 would show that the
    // section had only been overwritten.
    ASSERT_TRUE(profile.DeleteProfileSection("Recent File List"));
    ASSERT_TRUE(profile.WriteProfileString("Recent File List", "File1", "/docs/new.lxd"));
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File1"), "/docs/new.lxd");
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File2", "-"), "-");
    // Deleting a section that does not exist counts as success.
    EXPECT_TRUE(profile.DeleteProfileSection("Never There"));
}

TEST_F(AppProfileTest, WritesToARefusingHiveReportFailure)
{
    Registry::set_read_only(HKEY_CURRENT_USER, true);
    AppProfile profile("Tevo", "Lindral");
    EXPECT_FALSE(profile.WriteProfileInt("Options", "Maximized", 1));
    EXPECT_FALSE(profile.WriteProfileString("Settings", "UserStartup", "x"));
    // The refused write left nothing behind, so reading gives the default.
    EXPECT_EQ(profile.GetProfileInt("Options", "Maximized", 0), 0);
}

} // namespace
