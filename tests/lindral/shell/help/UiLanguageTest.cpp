// The UI language: locale to code, the language module and the help folder of the code.
#include "HelpTestKit.h"

#include <model/text/cResString.h>

#include <gtest/gtest.h>

using help_test::HelpFixture;

namespace {

// Nothing is added to the base fixture, which leaves the language folder empty: each test writes
// just the modules and help folders it needs, and what it leaves out counts as missing.
class UiLanguageTest : public HelpFixture
{
};

// These are looked for in the log: the first marks a locale without a language code, the second a
// language file or folder that was not found.
constexpr const char* unknown_language = "Error 026";
constexpr const char* missing_file = "Error 025";

} // namespace

TEST_F(UiLanguageTest, LocaleIdentifiersGiveTheirLanguageCodes)
{
    // The whole identifier is matched, not just the language part: 1036 and 5132 give the French
    // code 40, while 3084, also French, is unknown. Unknown ones get 20 as well, the same as real
    // English, so the log has to tell the two apart.
    const struct
    {
        unsigned identifier;
        const char* code;
        bool known;
    } cases[] = {
        {1028, "n0", true}, {5124, "n0", true}, {1030, "70", true},  {1031, "30", true},
        {5127, "30", true}, {1033, "20", true}, {9225, "20", true},  {11273, "20", true},
        {1034, "50", true}, {3082, "50", true}, {20490, "50", true}, {21514, "20", false},
        {1035, "f0", true}, {1036, "40", true}, {3084, "20", false}, {5132, "40", true},
        {2064, "60", true}, {1041, "j0", true}, {2066, "k0", true},  {2067, "10", true},
        {2068, "80", true}, {1046, "p0", true}, {2070, "P1", true},  {2077, "90", true},
        {2052, "o0", true}, {4100, "o0", true}, {1045, "20", false}, {0, "20", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        // The log is removed for each case, as an entry from an earlier unknown identifier would
        // make a known one look unknown.
        std::filesystem::remove(top + "/logs/" + LogFileName);
        EXPECT_EQ(language_code(c.identifier), c.code);
        EXPECT_EQ(log_text().find(unknown_language) != std::string::npos, !c.known);
    }
}

TEST_F(UiLanguageTest, LocalesMapToTheirIdentifiers)
{
    // The identifier is the region part times 1024 plus the language: German is 7, so Germany
    // gives 1024 + 7 = 1031 and Austria 3 * 1024 + 7 = 3079. A pair without an identifier gives 0,
    // which language_code then treats as unknown.
    const struct
    {
        QLocale locale;
        unsigned identifier;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), 1031},
        {QLocale(QLocale::German, QLocale::Austria), 3079},
        {QLocale(QLocale::French, QLocale::Canada), 3084},
        {QLocale(QLocale::Spanish, QLocale::Spain), 3082},
        {QLocale(QLocale::Spanish, QLocale::Argentina), 11274},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), 1028},
        {QLocale(QLocale::Portuguese, QLocale::Portugal), 2070},
        {QLocale(QLocale::NorwegianNynorsk, QLocale::Norway), 2068},
        {QLocale::c(), 1033},
        {QLocale(QLocale::German, QLocale::Belgium), 0},
        {QLocale(QLocale::Polish, QLocale::Poland), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(locale_identifier(c.locale), c.identifier);
    }
}

TEST_F(UiLanguageTest, GermanUsesItsModuleAndEnglishHelpWhenItsOwnIsMissing)
{
    // The fixture's callback returns this member at each call, so the assignment is enough to
    // switch the language.
    locale = QLocale(QLocale::German, QLocale::Germany);
    write_file(lang_folder + "/resLX30.txt", "1314\tBereit\n");
    std::filesystem::create_directories(lang_folder + "/hlpLX20");

    EXPECT_EQ(GetLanguageFilePath("res", "txt"), lang_folder + "/resLX30.txt");
    LoadLanguageModule();
    EXPECT_STREQ(cResString(1314).get_text(), "Bereit");
    EXPECT_STREQ(cResString(1332).get_text(), "Lindral"); // not in the module

    // German has the code 30, but hlpLX30 does not exist yet, so the English folder is returned
    // and the missing name is logged.
    EXPECT_EQ(GetHelpFilePath(), lang_folder + "/hlpLX20");
    EXPECT_NE(log_text().find(missing_file), std::string::npos);
    EXPECT_NE(log_text().find("<params: hlpLX30>"), std::string::npos) << log_text();

    std::filesystem::create_directories(lang_folder + "/hlpLX30");
    // The same call now gives the German folder, so the earlier fallback was not kept.
    EXPECT_EQ(GetHelpFilePath(), lang_folder + "/hlpLX30");
    EXPECT_EQ(log_text().find(unknown_language), std::string::npos);
}

TEST_F(UiLanguageTest, FrenchCanadaIsNotInTheTableAndFallsBackToEnglish)
{
    locale = QLocale(QLocale::French, QLocale::Canada);
    // The French module is present to show that it is passed over: 3084 has no code of its own and
    // goes to 20.
    write_file(lang_folder + "/resLX40.txt", "1314\tPrêt\n");
    // The text differs from the built-in "Ready", so finding it below proves that the English
    // module was read from disk.
    write_file(lang_folder + "/resLX20.txt", "1314\tReady here\n");
    EXPECT_EQ(GetLanguageFilePath("res", "txt"), lang_folder + "/resLX20.txt");
    EXPECT_NE(log_text().find(unknown_language), std::string::npos);
    LoadLanguageModule();
    EXPECT_STREQ(cResString(1314).get_text(), "Ready here");
}

TEST_F(UiLanguageTest, MissingModulesAreLoggedButEnglish)
{
    const struct
    {
        QLocale locale;
        const char* logged; // "" for nothing
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), ""},
        {QLocale(QLocale::German, QLocale::Switzerland), "resLX30.txt"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "resLXj0.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        std::filesystem::remove(top + "/logs/" + LogFileName);
        locale = c.locale;
        LoadLanguageModule();
        // No module is installed in any of the three cases, and the text comes from the built-in
        // English.
        EXPECT_EQ(cResString::language_module().get(), nullptr);
        EXPECT_STREQ(cResString(1314).get_text(), "Ready");
        if (*c.logged) {
            EXPECT_NE(log_text().find(missing_file), std::string::npos);
            EXPECT_NE(log_text().find(std::string("<params: ") + c.logged + ">"),
                      std::string::npos);
        } else {
            // For English the whole log must be empty: its missing module is no error, since the
            // built-in texts are already English.
            EXPECT_EQ(log_text(), "");
        }
    }
    locale = QLocale(QLocale::Japanese, QLocale::Japan);
    // The folder holds neither a Japanese nor an English module, so there is nothing to fall back
    // on and the path is empty.
    EXPECT_EQ(GetLanguageFilePath("res", "txt"), "");
    EXPECT_NE(log_text().find("<params: resLXj0.txt>"), std::string::npos);
}

TEST_F(UiLanguageTest, ModuleThatDoesNotReadLeavesTheBuiltInTexts)
{
    locale = QLocale(QLocale::Italian, QLocale::Italy);
    // The second line has no number and tab, and it spoils the whole module: the good first line
    // is not used either, so 1314 stays "Ready" and does not become "Pronto".
    write_file(lang_folder + "/resLX60.txt", "1314\tPronto\nnot a line\n");
    LoadLanguageModule();
    EXPECT_EQ(cResString::language_module().get(), nullptr);
    EXPECT_STREQ(cResString(1314).get_text(), "Ready");
}
