#pragma once
// A machine for the help and language tests: folders and registry in a temporary folder, the
// program in "<top>/program/bin" so that the "lang" place is "<top>/program/lang", the log, the
// prompts and the UI locale caught.

#include <backend/EnvironmentCheck.h>
#include <model/places/Installation.h>
#include <model/places/LogError.h>
#include <model/places/lxPlace.h>
#include <model/status/UserNotice.h>
#include <model/text/cResString.h>
#include <shell/help/HelpSystem.h>
#include <shell/help/UiLanguage.h>

#include <platform/Prompt.h>

#include <support/PlatformFixture.h>
#include <support/PromptRecorder.h>

#include <filesystem>
#include <string>
#include <vector>

namespace help_test {

class HelpFixture : public PlatformFixture
{
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        // The program folder is found once per process: each test runs as a program of its own.
        ::setenv("LINDRAL_PROGRAM_DIR", (top + "/program/bin").c_str(), 1);
        lxPlace lang("", "lang");
        lang_folder = std::filesystem::path(lang.get_path()).parent_path().string();
        // Run together in one process, the tests share the first one's program folder; it must
        // be one of theirs, never the build's, and each test starts it empty.
        ASSERT_NE(lang_folder.find("/lindral-platform-"), std::string::npos) << lang_folder;
        std::filesystem::remove_all(lang_folder);
        std::filesystem::create_directories(lang_folder);
        forget_installation_facts();
        SetRootFolder(top + "/install");
        log_folder_source().install([this] { return top + "/logs"; });
        ui_locale().install([this] { return locale; });
        // Notices reach the user as boxes too; the tests keep both in one list.
        notice_target().install([this](const std::string& text) { prompts.texts.push_back(text); });
        InstalledControls usable;
        usable.browser_usable = true;
        usable.help_usable = true;
        installed_controls().install(usable);
        forget_help_update_offer();
    }

    void TearDown() override
    {
        forget_help_update_offer();
        installed_controls().install({});
        notice_target().install({});
        ui_locale().install({});
        cResString::language_module().install(nullptr);
        log_folder_source().install({});
        SetRootFolder("");
        forget_installation_facts();
        ::unsetenv("LINDRAL_PROGRAM_DIR");
        PlatformFixture::TearDown();
    }

    // The program's English help pages in the "lang" place, as the build puts them.
    void put_english_help() const
    {
        std::filesystem::copy(HELP_PAGES, lang_folder + "/hlpLX20",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }

    std::string log_text() const { return read_file(top + "/logs/" + LogFileName); }

    QLocale locale{QLocale::English, QLocale::UnitedStates};
    std::string lang_folder;
    PromptRecorder prompts;
};

} // namespace help_test
