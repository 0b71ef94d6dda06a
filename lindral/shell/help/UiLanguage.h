#pragma once

#include <platform/Service.h>

#include <QLocale>

#include <functional>
#include <string>

// The user-interface language: the UI locale picks a two-character language code, which names
// the language module "resLX<code>.txt" (a string table in the program's own format) and the
// help folder "hlpLX<code>", both in the "lang" place. UI thread only.

// The UI locale; without a function QLocale::system(). Tests install their own.
Service<std::function<QLocale()>>& ui_locale();

// The Windows locale identifier of a locale, for the languages and regions the code table
// knows (the "C" locale counts as English, United States); 0 for any other.
unsigned locale_identifier(const QLocale& locale);
// The language code of a locale identifier; "20" (English), after log entry 26, for an
// identifier the table does not hold.
std::string language_code(unsigned identifier);

// "<prefix>LX<code>.<extension>" in the "lang" place (no dot without an extension), for the code
// of the UI locale. Empty, after log entry 25 with the file name, when it does not exist; a
// missing "resLX20.txt" is not logged, since English is built in.
std::string GetLanguageFilePath(const std::string& prefix, const std::string& extension);
// The help folder of the UI language, or else the English one "hlpLX20" in the "lang" place.
std::string GetHelpFilePath();

// At start-up: installs the language module of the UI language as the first source of texts
// (cResString::language_module), when one exists and reads as a string table.
void LoadLanguageModule();
// The character set for fonts. Texts are UTF-8 throughout and Qt picks fonts by script, so it
// stays the default set, 0.
int GetUiCharset();
