// Feeds arbitrary bytes to the client configuration reader as the ".twc" file of the current
// environment, and reads it as the program does: every value the reader knows, and a value of a
// section and key that the input itself names (its first "[section]" and the key after it), once
// from the current file and once by path. Every answer must fit the reader's buffer, be one line,
// and be the same however the file is named.
//
// Any crash, sanitizer report or failed check (abort) is a finding.

#include <backend/TevoConfig.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "tevo_config_fuzzer: %s\n", what);
        std::abort();
    }
}

void check_value(const std::string& value)
{
    check(value.size() < TevoConfig::value_buffer, "a value longer than the buffer");
    check(value.find('\n') == std::string::npos, "a value of more than one line");
}

// The folder of the configuration file: the process's own, removed at exit. Plain characters, so
// that the exit handler never meets a destroyed string.
char scratch[] = "/tmp/tevo_config_fuzzer.XXXXXX";
char scratch_file[sizeof scratch + 16] = "";

const std::string& folder()
{
    static const std::string made = [] {
        check(::mkdtemp(scratch) != nullptr, "no scratch folder");
        std::snprintf(scratch_file, sizeof scratch_file, "%s/client.twc", scratch);
        std::atexit([] {
            std::remove(scratch_file);
            ::rmdir(scratch);
        });
        return std::string(scratch);
    }();
    return made;
}

// The text between the first '[' and the next ']', and the key on the line after it.
void named_in(const std::string& text, std::string& section, std::string& key)
{
    const std::size_t open = text.find('[');
    const std::size_t close = open == std::string::npos ? open : text.find(']', open);
    if (close == std::string::npos)
        return;
    section = text.substr(open + 1, close - open - 1);
    const std::size_t line = text.find('\n', close);
    if (line == std::string::npos)
        return;
    const std::size_t equals = text.find('=', line);
    if (equals != std::string::npos)
        key = text.substr(line + 1, equals - line - 1);
}

// One environment whose only configuration is the input.
class FuzzEnvironment final : public InstalledEnvironment
{
public:
    const ClientEnvironmentList& client_environments() const override { return list; }
    bool read_file_version(const std::string&, FileVersion&) const override { return false; }

private:
    ClientEnvironment environment{"Fuzz", "7.6", "", folder(), "client.twc", {"client.twc"}, ""};
    ClientEnvironmentList list{&environment};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzEnvironment environment;
    installed_environment().install(&environment);

    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = folder() + "/client.twc";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        check(static_cast<bool>(out), "the input could not be written");
    }

    TevoConfig config;
    config.load_environments();
    check(config.get_configuration_path() == path, "another configuration is current");
    const std::string values[] = {
        config.get_tse(),      config.get_tshell(),     config.get_command(), config.get_hostname(),
        config.get_username(), config.get_class_name(), config.get_class_id()};
    for (const std::string& value : values)
        check_value(value);
    check(config.get_class_id(path) == values[6], "the file reads differently by path");

    std::string section;
    std::string key;
    named_in(text, section, key);
    const std::string named = config.read_value(section, key);
    check_value(named);
    check(config.read_value(section, key, path) == named,
          "a named value reads differently by path");
    installed_environment().install(nullptr);
    return 0;
}
