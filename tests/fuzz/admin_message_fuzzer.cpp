// Feeds arbitrary bytes to the reader of the administrator's message file ("message.txt" in the
// installation's "msg" folder) as a message the program has not yet shown.
//
// The message shows once, as one prompt over the program, whose text is the file's first
// kilobyte as it stands; shown, it is not shown again until the file changes.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <backend/Shortcuts.h>
#include <model/places/Installation.h>
#include <model/places/LogError.h>
#include <model/places/lxPlace.h>

#include <platform/Prompt.h>

#include "FuzzKit.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using fuzz::check;

class Recorder : public PromptPresenter
{
public:
    int present(const Prompt& prompt, QWidget*) override
    {
        texts.push_back(prompt.text());
        return IDOK;
    }
    std::vector<std::string> texts;
};

Recorder recorder;
std::string message_file;

void set_up()
{
    const std::string top = fuzz::scratch_folder("admin_message_fuzzer");
    for (const char* sub : {"home", "data", "config", "registry", "program/bin"})
        std::filesystem::create_directories(top + "/" + sub);
    ::setenv("HOME", (top + "/home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (top + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (top + "/config").c_str(), 1);
    ::setenv("LINDRAL_REGISTRY_DIR", (top + "/registry").c_str(), 1);
    ::setenv("LINDRAL_PROGRAM_DIR", (top + "/program/bin").c_str(), 1);
    SetRootFolder(top + "/install");
    static const std::string logs = top + "/logs";
    log_folder_source().install([] { return logs; });
    prompt_presenter().install(&recorder);
    const std::string folder = lxPlace("", "msg").get_path();
    check(!folder.empty(), "the installation has a message folder");
    std::filesystem::create_directories(folder);
    message_file = folder + "/message.txt";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = (set_up(), true);
    static_cast<void>(ready);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(message_file, std::ios::binary | std::ios::trunc) << text;
    // Not yet shown: the last message the user saw is older than any file.
    write_setting_int(true, "Settings", "LastMessageDate", 0);

    recorder.texts.clear();
    show_administrator_message();
    check(recorder.texts.size() == 1, "a new message shows once");
    check(recorder.texts[0] == text.substr(0, 1024), "the message is the file's first kilobyte");
    show_administrator_message();
    check(recorder.texts.size() == 1, "a message shown is not shown again");
    return 0;
}
