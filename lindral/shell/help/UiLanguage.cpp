/*
 * Two tables joined by the Windows locale identifier turn the UI locale into a language code:
 * locale_rows gives the identifier, code_rows the code. Nothing is cached, so a path is built from
 * the locale as it is at the moment of the call. A locale that the first table lacks becomes
 * identifier 0, which the second step logs and answers with English. Paths are then checked for
 * existence; the help folder falls back to the English one, the texts to those built in.
 */
#include <shell/help/UiLanguage.h>

#include <model/places/LogError.h>
#include <model/places/lxPlace.h>
#include <model/text/cResString.h>
#include <model/text/cStringTable.h>

#include <platform/Folders.h>

#include <memory>

namespace {

struct LocaleRow
{
    QLocale::Language language;
    QLocale::Territory territory;
    unsigned identifier;
};

// The locales of the code table, with their Windows identifiers.
constexpr LocaleRow locale_rows[] = {
    {QLocale::Chinese, QLocale::Taiwan, 1028},
    {QLocale::Chinese, QLocale::HongKong, 3076},
    {QLocale::Chinese, QLocale::Macao, 5124},
    {QLocale::Chinese, QLocale::China, 2052},
    {QLocale::Chinese, QLocale::Singapore, 4100},
    {QLocale::Danish, QLocale::Denmark, 1030},
    {QLocale::German, QLocale::Germany, 1031},
    {QLocale::German, QLocale::Switzerland, 2055},
    {QLocale::German, QLocale::Austria, 3079},
    {QLocale::German, QLocale::Luxembourg, 4103},
    {QLocale::German, QLocale::Liechtenstein, 5127},
    {QLocale::English, QLocale::UnitedStates, 1033},
    {QLocale::English, QLocale::UnitedKingdom, 2057},
    {QLocale::English, QLocale::Australia, 3081},
    {QLocale::English, QLocale::Canada, 4105},
    {QLocale::English, QLocale::NewZealand, 5129},
    {QLocale::English, QLocale::Ireland, 6153},
    {QLocale::English, QLocale::SouthAfrica, 7177},
    {QLocale::English, QLocale::Jamaica, 8201},
    {QLocale::English, QLocale::Belize, 10249},
    {QLocale::English, QLocale::TrinidadAndTobago, 11273},
    {QLocale::Spanish, QLocale::Spain, 3082},
    {QLocale::Spanish, QLocale::Mexico, 2058},
    {QLocale::Spanish, QLocale::Guatemala, 4106},
    {QLocale::Spanish, QLocale::CostaRica, 5130},
    {QLocale::Spanish, QLocale::Panama, 6154},
    {QLocale::Spanish, QLocale::DominicanRepublic, 7178},
    {QLocale::Spanish, QLocale::Venezuela, 8202},
    {QLocale::Spanish, QLocale::Colombia, 9226},
    {QLocale::Spanish, QLocale::Peru, 10250},
    {QLocale::Spanish, QLocale::Argentina, 11274},
    {QLocale::Spanish, QLocale::Ecuador, 12298},
    {QLocale::Spanish, QLocale::Chile, 13322},
    {QLocale::Spanish, QLocale::Uruguay, 14346},
    {QLocale::Spanish, QLocale::Paraguay, 15370},
    {QLocale::Spanish, QLocale::Bolivia, 16394},
    {QLocale::Spanish, QLocale::ElSalvador, 17418},
    {QLocale::Spanish, QLocale::Honduras, 18442},
    {QLocale::Spanish, QLocale::Nicaragua, 19466},
    {QLocale::Spanish, QLocale::PuertoRico, 20490},
    {QLocale::Finnish, QLocale::Finland, 1035},
    {QLocale::French, QLocale::France, 1036},
    {QLocale::French, QLocale::Belgium, 2060},
    {QLocale::French, QLocale::Canada, 3084},
    {QLocale::French, QLocale::Switzerland, 4108},
    {QLocale::French, QLocale::Luxembourg, 5132},
    {QLocale::Italian, QLocale::Italy, 1040},
    {QLocale::Italian, QLocale::Switzerland, 2064},
    {QLocale::Japanese, QLocale::Japan, 1041},
    {QLocale::Korean, QLocale::SouthKorea, 1042},
    {QLocale::Dutch, QLocale::Netherlands, 1043},
    {QLocale::Dutch, QLocale::Belgium, 2067},
    {QLocale::NorwegianBokmal, QLocale::Norway, 1044},
    {QLocale::NorwegianNynorsk, QLocale::Norway, 2068},
    {QLocale::Portuguese, QLocale::Brazil, 1046},
    {QLocale::Portuguese, QLocale::Portugal, 2070},
    {QLocale::Swedish, QLocale::Sweden, 1053},
    {QLocale::Swedish, QLocale::Finland, 2077},
};

// Several identifiers may share one code: 1031, 2055, 3079, 4103 and 5127 are all "30".
struct CodeRow
{
    unsigned identifier;
    const char* code;
};

// Spanish has no rows, since language_code computes it before it searches here. 9225 and 2066 have
// no partner in locale_rows, so locale_identifier does not produce them.
constexpr CodeRow code_rows[] = {
    {1028, "n0"},  {3076, "n0"},  {5124, "n0"}, {1030, "70"}, {1031, "30"}, {2055, "30"},
    {3079, "30"},  {4103, "30"},  {5127, "30"}, {1033, "20"}, {2057, "20"}, {3081, "20"},
    {4105, "20"},  {5129, "20"},  {6153, "20"}, {7177, "20"}, {8201, "20"}, {9225, "20"},
    {10249, "20"}, {11273, "20"}, {1035, "f0"}, {1036, "40"}, {2060, "40"}, {4108, "40"},
    {5132, "40"},  {1040, "60"},  {2064, "60"}, {1041, "j0"}, {1042, "k0"}, {2066, "k0"},
    {1043, "10"},  {2067, "10"},  {1044, "80"}, {2068, "80"}, {1046, "p0"}, {1053, "90"},
    {2077, "90"},  {2052, "o0"},  {4100, "o0"}, {2070, "P1"},
};

std::string ui_language_code()
{
    const std::function<QLocale()>& source = ui_locale().get();
    return language_code(locale_identifier(source ? source() : QLocale::system()));
}

std::string lang_path(const std::string& file_name)
{
    lxPlace place(file_name.c_str(), "lang");
    return place.get_path();
}

} // namespace

// The function-local static is made at the first call, so the service can be used even while other
// globals are still being built.
Service<std::function<QLocale()>>& ui_locale()
{
    static Service<std::function<QLocale()>> locale;
    return locale;
}

unsigned locale_identifier(const QLocale& locale)
{
    // The "C" locale is tested by language alone, because it matches no row of the table.
    if (locale.language() == QLocale::C)
        return 1033;
    for (const LocaleRow& row : locale_rows) {
        if (row.language == locale.language() && row.territory == locale.territory())
            return row.identifier;
    }
    // German in Belgium, for example, ends here, and language_code(0) then logs and yields "20".
    return 0;
}

// Windows identifiers carry the primary language in their low ten bits, so the Spanish ones lie
// 1024 apart: Mexico's 2058 is 1034 + 1024 and gives "50", while 2060 leaves a remainder of 2 and
// goes on to the table.
std::string language_code(unsigned identifier)
{
    // Spanish in all its twenty regions.
    if (identifier >= 1034 && identifier <= 20490 && (identifier - 1034) % 1024 == 0)
        return "50";
    for (const CodeRow& row : code_rows) {
        if (row.identifier == identifier)
            return row.code;
    }
    LogError(26, 0);
    return "20";
}

std::string GetLanguageFilePath(const std::string& prefix, const std::string& extension)
{
    // With code "40", prefix "res" and extension "txt" this makes "resLX40.txt"; "hlp" without an
    // extension makes "hlpLX40".
    std::string name = prefix + "LX" + ui_language_code();
    if (!extension.empty())
        name += "." + extension;
    const std::string path = lang_path(name);
    if (path.empty() || !Folders::exists(path)) {
        // The exemption is for the text module alone; a missing "hlpLX20" is logged.
        if (name != "resLX20.txt")
            LogError(25, 1, name);
        return {};
    }
    return path;
}

std::string GetHelpFilePath()
{
    // The English folder is returned without a check that it exists, so a caller must be ready for
    // a path with nothing behind it. With an English UI both attempts name the same folder.
    std::string path = GetLanguageFilePath("hlp", "");
    if (path.empty())
        path = lang_path("hlpLX20");
    return path;
}

void LoadLanguageModule()
{
    const std::string path = GetLanguageFilePath("res", "txt");
    if (path.empty())
        return;
    // The table is loaded completely before it is installed, so texts are not looked up in a
    // half-read module.
    auto table = std::make_shared<cStringTable>();
    // A module that does not read leaves the built-in texts in use, as a missing one does.
    if (table->load(path))
        cResString::language_module().install(std::move(table));
}

int GetUiCharset()
{
    return 0;
}
