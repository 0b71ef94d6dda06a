// The scrambling key comes from the machine's settings, with the portal's standard key where none
// is set; the scrambled form stays what the server writes.
#include <sitewalker/core/PasswordScrambler.h>

#include <platform/RegKey.h>
#include <support/PlatformFixture.h>

#include <gtest/gtest.h>

class PasswordScramblerTest : public PlatformFixture
{
protected:
    void set_key(const char* key)
    {
        RegKey settings;
        ASSERT_EQ(settings.Create(HKEY_LOCAL_MACHINE, password_key_path), ERROR_SUCCESS);
        ASSERT_EQ(settings.SetString(password_key_value, key), ERROR_SUCCESS);
    }
};

TEST_F(PasswordScramblerTest, KeyComesFromTheSettingWhereOneIsSet)
{
    const struct
    {
        const char* setting; // nullptr: no value at all
        const char* scrambled;
    } cases[] = {
        {nullptr, "200C17171215"}, // the portal's standard key
        {"", "200C17171215"},      // an empty setting cannot scramble: the standard key holds
        {"K2", "385728402E46"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(none)");
        if (c.setting)
            set_key(c.setting);
        EXPECT_EQ(ScramblePassword("secret"), c.scrambled);
        std::string text = c.scrambled;
        ASSERT_TRUE(UnscramblePassword(text));
        EXPECT_EQ(text, "secret");
    }
}

TEST_F(PasswordScramblerTest, AChangedSettingHoldsAtOnce)
{
    const std::string before = ScramblePassword("secret");
    set_key("K2");
    std::string text = before;
    ASSERT_TRUE(UnscramblePassword(text));
    EXPECT_NE(text, "secret") << "the built-in key must not be used once a setting exists";
}
