// Feeds arbitrary bytes to the help as its topic map ("map.txt" of the help folder, beside the
// program's own English pages), and asks for the topics the map names, and two of the program's
// own, in the real help window (offscreen).
//
// A topic's page is the one the first line of its number names, when that page lies in the help
// folder and exists: then the window shows exactly that page, and nothing is asked; otherwise
// the user is told once that there is no help for the topic, and no page is shown. No map line
// shows a page outside the help folder.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <backend/EnvironmentCheck.h>
#include <model/places/LogError.h>
#include <model/status/UserNotice.h>
#include <shell/help/HelpSystem.h>
#include <shell/help/HelpWindow.h>
#include <shell/help/UiLanguage.h>

#include <platform/Prompt.h>

#include <QApplication>
#include <QLocale>

#include "FuzzKit.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzz::check;

class KeptPrompts : public PromptPresenter
{
public:
    int present(const Prompt& prompt, QWidget*) override
    {
        texts.push_back(prompt.text());
        return IDOK;
    }
    std::vector<std::string> texts;
};

KeptPrompts prompts;
std::string help_folder;

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The help folder beside a program folder of the process's own, with the program's pages and a
// page outside it.
void make_folders()
{
    const std::string top = fuzz::scratch_folder("help_map_fuzzer");
    const std::filesystem::path program = std::filesystem::path(top) / "program";
    std::filesystem::create_directories(program / "bin");
    ::setenv("LINDRAL_PROGRAM_DIR", (program / "bin").c_str(), 1);
    help_folder = (program / "lang" / "hlpLX20").string();
    std::filesystem::create_directories(help_folder);
    for (const auto& page : std::filesystem::directory_iterator(LINDRAL_HELP_PAGES))
        if (page.path().extension() == ".html")
            std::filesystem::copy_file(page.path(), help_folder + "/" + page.path().filename().string());
    std::ofstream(program / "lang" / "outside.html") << "<p>not help</p>";
    std::filesystem::create_directories(help_folder + "/sub");
    std::ofstream(help_folder + "/sub/page.html") << "<p>sub page</p>";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = [] {
        if (!std::getenv("QT_QPA_PLATFORM"))
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        make_folders();
        static int argc = 1;
        static char name[] = "help_map_fuzzer";
        static char* argv[] = {name, nullptr};
        // Never destroyed: at exit it would tear down after statics its post routines need.
        static QApplication* application = new QApplication(argc, argv);
        static_cast<void>(application);
        ui_locale().install([] { return QLocale(QLocale::English, QLocale::UnitedStates); });
        log_folder_source().install([] { return help_folder + "/../logs"; });
        prompt_presenter().install(&prompts);
        notice_target().install([](const std::string& text) { prompts.texts.push_back(text); });
        InstalledControls usable;
        usable.browser_usable = true;
        usable.help_usable = true;
        installed_controls().install(usable);
        return true;
    }();
    static_cast<void>(started);
    check(GetHelpFilePath() == help_folder, "the help folder is another");

    const std::string_view map(reinterpret_cast<const char*>(data), size);
    std::ofstream(help_folder + "/map.txt", std::ios::binary | std::ios::trunc) << map;

    // Each topic the map names (up to eight), with the page of its first line.
    std::vector<int> topics = {1, 13};
    for (std::size_t at = 0; at < map.size() && topics.size() < 10;) {
        const std::size_t end = map.find('\n', at);
        std::string_view line = map.substr(at, end == std::string_view::npos ? map.npos : end - at);
        at = end == std::string_view::npos ? map.size() : end + 1;
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            continue;
        const std::string number(trimmed(line.substr(0, tab)));
        if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != number.npos)
            continue;
        topics.push_back(std::stoi(number));
    }
    for (const int topic : topics) {
        std::string expected;
        for (std::size_t at = 0; at < map.size();) {
            const std::size_t end = map.find('\n', at);
            std::string_view line =
                map.substr(at, end == std::string_view::npos ? map.npos : end - at);
            at = end == std::string_view::npos ? map.size() : end + 1;
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (line.empty() || line.front() == '#')
                continue;
            const std::size_t tab = line.find('\t');
            if (tab == std::string_view::npos || trimmed(line.substr(0, tab)) != std::to_string(topic))
                continue;
            const std::string page(trimmed(line.substr(tab + 1)));
            const std::string path = help_folder + "/" + page;
            if (!page.empty() && page.front() != '/' && page.find("..") == std::string::npos &&
                page.find('\0') == std::string::npos && std::filesystem::exists(path))
                expected = path;
            break;
        }
        if (HelpWindow* window = HelpWindow::existing())
            window->hide();
        prompts.texts.clear();
        ShowHelpTopic(topic);
        HelpWindow* window = HelpWindow::existing();
        const bool shown = window && window->isVisible();
        if (expected.empty()) {
            check(!shown, "a page is shown for a topic without one");
            check(prompts.texts.size() == 1 && prompts.texts[0] == "No Help available for this topic.",
                  "a topic without a page is not told once");
        } else {
            check(shown && prompts.texts.empty(), "a topic's page is not shown");
            const std::string page = window->current_page();
            check(page == expected, "another page is shown than the map names");
            check(page.rfind(help_folder + "/", 0) == 0 && page.find("..") == std::string::npos,
                  "a page outside the help folder is shown");
        }
    }
    return 0;
}
