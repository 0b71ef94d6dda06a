#pragma once

#include <model/places/InstalledEnvironment.h>

#include <cstddef>
#include <string>
#include <string_view>

// A reader of the back end's client configuration files (".twc", ini format) over the installed
// client environments (installed_environment()): it keeps a current environment and a current
// configuration file and reads that file's values. It owns nothing; the configuration it
// selects is stored in the shared environment record. UI thread only.
//
// The operations on the current environment need one to be current (after load_environments or
// a successful select_environment).
class TevoConfig
{
public:
    TevoConfig() = default;
    virtual ~TevoConfig() = default;

    // Attaches the installed environments and makes its newest environment current: the greatest
    // client version, compared as text byte by byte; of equal versions the earlier one.
    void load_environments();
    std::size_t get_environment_count() const;
    // Makes an environment current (by list index, or by name ignoring case: the first match)
    // with its default configuration selected. False, changing nothing, when there is none such.
    bool select_environment(std::size_t index);
    bool select_environment(std::string_view name);
    std::string get_environment_name() const;
    std::string get_client_version() const;

    std::size_t get_configuration_count() const;
    // Selects a configuration file of the current environment (by index, or by name ignoring
    // case, keeping the spelling given). False, changing nothing, when it has no such file.
    bool select_configuration(std::size_t index);
    bool select_configuration(std::string_view name);
    std::string get_selected_configuration() const;
    // The storage path and the selected configuration joined.
    std::string get_configuration_path() const;
    // True when `name` is the current environment's default configuration, ignoring case.
    bool is_default_configuration(std::string_view name) const;

    // The value of `key` in `section` of `file` (of the current file when `file` is empty); empty
    // when the file or key is missing. At most value_buffer - 1 bytes.
    std::string read_value(std::string_view section, std::string_view key,
                           const std::string& file = {}) const;
    std::string get_tse(const std::string& file = {}) const;
    std::string get_tshell(const std::string& file = {}) const;
    std::string get_command(const std::string& file = {}) const;
    std::string get_hostname(const std::string& file = {}) const;
    std::string get_username(const std::string& file = {}) const;
    std::string get_class_name(const std::string& file = {}) const;
    std::string get_class_id(const std::string& file = {}) const;

    static constexpr std::size_t value_buffer = 260;

private:
    void make_current(ClientEnvironment* environment);
    void select_file(std::string name);

    std::string current_file;                         // full path of the current configuration
    ClientEnvironment* current_environment = nullptr; // not owned; one of environments
    // Not owned; attached by load_environments.
    const ClientEnvironmentList* environments = nullptr;
};
