// Feeds arbitrary bytes to the settings store as a workplace document file, read with the
// program's metamodel as the fallback of every element, as the document record reads it.
//
// The document's settings are always there (read, or made fresh with the store's version when
// the file holds none); an element reached by a path of types is always there, the same one each
// time, below the settings, with the metamodel's values for the keys the file lacks; a file that
// does not read whole is marked damaged exactly when the user was told so; and a second store
// reads the same file to the same verdict.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <document/ObjectCore.h>
#include <document/SettingsStore.h>
#include <model/bus/Vocabulary.h>
#include <model/places/Installation.h>
#include <model/places/LogError.h>
#include <model/places/lxPlace.h>
#include <model/status/UserNotice.h>

#include <kesto/sElement.h>

#include "FuzzKit.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzz::check;

std::vector<std::string> notices;
std::string top;

void set_up()
{
    const char* dir = std::getenv("TMPDIR");
    top = std::string(dir && *dir ? dir : "/tmp") + "/settings_store_fuzzer.XXXXXX";
    check(::mkdtemp(top.data()) != nullptr, "no scratch folder");
    std::filesystem::create_directories(top + "/program/bin");
    std::filesystem::create_directories(top + "/documents");
    ::setenv("LINDRAL_PROGRAM_DIR", (top + "/program/bin").c_str(), 1);
    SetRootFolder(top + "/install");
    log_folder_source().install([] { return top + "/logs"; });
    notice_target().install([](const std::string& text) { notices.push_back(text); });
    const std::filesystem::path metafile = lxPlace("lindral.tvm", "metafile").get_path();
    std::filesystem::create_directories(metafile.parent_path());
    std::filesystem::copy_file(LINDRAL_METAMODEL_FILE, metafile,
                               std::filesystem::copy_options::overwrite_existing);
    check(ObjectCore::instance().get_metamodel() != nullptr, "the metamodel did not read");
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(top, ignored);
    });
}

bool below(const sElement* element, const sElement* ancestor)
{
    for (; element; element = element->get_parent())
        if (element == ancestor)
            return true;
    return false;
}

// What one store makes of the file: damaged, and whether it was told.
bool read_once(const std::string& path, std::string_view content)
{
    notices.clear();
    SettingsStore store(path);
    sElement* settings = store.get_settings(types::lindraldoc);
    check(settings != nullptr && settings->get_type() == types::settings,
          "the document has no settings element");
    const bool damaged = store.is_damaged(types::lindraldoc);
    check(damaged == !notices.empty(), "a damaged file is not told, or a whole one is");
    const char* version = settings->get_value(keys::version).get_string();
    // Blank as XML counts it: a vertical tab or form feed is not white space there.
    const bool blank = content.find_first_not_of(" \t\r\n") == std::string_view::npos;
    if (blank)
        check(!damaged && version && std::string(version) == SettingsStore::settings_version,
              "an empty document does not get fresh settings");

    sElement* process = store.get_settings(types::lindraldoc, {types::pmx, types::process});
    check(process != nullptr && process->get_type() == types::process &&
              below(process, settings),
          "an element of a path is missing or not below the settings");
    check(store.get_settings(types::lindraldoc, {types::pmx, types::process}) == process,
          "a path reaches another element the second time");
    check(store.get_settings(types::lindraldoc) == settings, "the settings element changed");
    // A key the file may lack comes from the metamodel's element of the same type.
    const sElement* toolbars = store.get_settings(types::lindraldoc, {types::toolbars});
    check(toolbars && toolbars->get_value(sKey("status")).get_string() != nullptr,
          "a key of the metamodel has no value");
    check(!store.is_damaged(types::sct) && !store.is_damaged(types::gct),
          "settings files not read are damaged");
    return damaged;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = (set_up(), true);
    static_cast<void>(started);
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::string path = top + "/documents/fuzz.lxd";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        check(static_cast<bool>(out), "the document could not be written");
    }
    const bool damaged = read_once(path, content);
    check(read_once(path, content) == damaged, "the same file reads to another verdict");
    return 0;
}
