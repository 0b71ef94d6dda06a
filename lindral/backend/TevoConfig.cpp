/*
 * Keeps a current client environment and the path of its selected configuration file, and reads
 * ini values from that file. Loading attaches the installed list and selects the newest entry.
 * Both ways of choosing an environment end in make_current and both ways of choosing a
 * configuration end in select_file, so the path is rebuilt after each change. The selection itself
 * is written into the shared environment record, while the path stays in this object.
 */
#include <backend/TevoConfig.h>

#include <platform/AsciiText.h>
#include <platform/IniFile.h>

#include <utility>

void TevoConfig::load_environments()
{
    // Used when nothing is installed, so that environments is non-null after a load; static
    // because the pointer to it outlives this call.
    static const ClientEnvironmentList none;
    const InstalledEnvironment* installed = installed_environment().get();
    environments = installed ? &installed->client_environments() : &none;
    const ClientEnvironment* newest = nullptr;
    std::string newest_version;
    for (const ClientEnvironment* environment : *environments) {
        // Text order, as the versions were always compared: "T..." is newer than "7.1a".
        if (environment->client_version > newest_version) {
            // Only a strictly greater version replaces the candidate: with "7.1a", "T1", "T1" the
            // second entry wins and the third does not displace it.
            newest_version = environment->client_version;
            newest = environment;
        }
    }
    // An environment whose version is empty never compares greater, so a list of them all
    // leaves the first one newest.
    if (!newest && !environments->empty())
        newest = environments->front();
    if (newest)
        select_environment(newest->name);
}

std::size_t TevoConfig::get_environment_count() const
{
    return environments ? environments->size() : 0;
}

bool TevoConfig::select_environment(std::size_t index)
{
    // With three environments the indexes 0 to 2 pass, and 3 fails here before the current
    // environment is touched.
    if (!environments || index >= environments->size())
        return false;
    make_current((*environments)[index]);
    return true;
}

bool TevoConfig::select_environment(std::string_view name)
{
    if (!environments)
        return false;
    for (ClientEnvironment* environment : *environments) {
        if (ascii_equal_ignoring_case(environment->name, name)) {
            make_current(environment);
            return true;
        }
    }
    return false;
}

void TevoConfig::make_current(ClientEnvironment* environment)
{
    current_environment = environment;
    // Replaces whatever configuration was selected in this record before, and must come ahead of
    // the next line, which builds the path from it.
    environment->selected_configuration = environment->default_configuration;
    current_file = get_configuration_path();
}

std::string TevoConfig::get_environment_name() const
{
    return current_environment ? current_environment->name : std::string();
}

std::string TevoConfig::get_client_version() const
{
    return current_environment ? current_environment->client_version : std::string();
}

std::size_t TevoConfig::get_configuration_count() const
{
    return current_environment ? current_environment->configuration_files.size() : 0;
}

bool TevoConfig::select_configuration(std::size_t index)
{
    if (!current_environment || index >= current_environment->configuration_files.size())
        return false;
    select_file(current_environment->configuration_files[index]);
    return true;
}

bool TevoConfig::select_configuration(std::string_view name)
{
    if (!current_environment)
        return false;
    for (const std::string& file : current_environment->configuration_files) {
        if (ascii_equal_ignoring_case(file, name)) {
            select_file(std::string(name));
            return true;
        }
    }
    return false;
}

// Taking the name by value keeps it intact even when the caller passes one of the environment's
// own strings.
void TevoConfig::select_file(std::string name)
{
    current_environment->selected_configuration = std::move(name);
    current_file = get_configuration_path();
}

std::string TevoConfig::get_selected_configuration() const
{
    return current_environment ? current_environment->selected_configuration : std::string();
}

std::string TevoConfig::get_configuration_path() const
{
    if (!current_environment)
        return {};
    return current_environment->storage_path + "/" + current_environment->selected_configuration;
}

bool TevoConfig::is_default_configuration(std::string_view name) const
{
    return current_environment &&
           ascii_equal_ignoring_case(name, current_environment->default_configuration);
}

std::string TevoConfig::read_value(std::string_view section, std::string_view key,
                                   const std::string& file) const
{
    // A missing key gives the empty default, and the 260-byte buffer leaves 259 bytes for the
    // text. current_file dates from this object's last selection, so a selection that another
    // TevoConfig makes in the same record shows in get_configuration_path but not here.
    return IniFile::GetPrivateProfileString(section, key, "", value_buffer,
                                            file.empty() ? current_file : file);
}

std::string TevoConfig::get_tse(const std::string& file) const
{
    return read_value("ApplicationServer", "tse", file);
}

std::string TevoConfig::get_tshell(const std::string& file) const
{
    return read_value("ApplicationServer", "tshell", file);
}

std::string TevoConfig::get_command(const std::string& file) const
{
    return read_value("ApplicationServer", "command", file);
}

std::string TevoConfig::get_hostname(const std::string& file) const
{
    return read_value("Remote", "hostname", file);
}

std::string TevoConfig::get_username(const std::string& file) const
{
    return read_value("Remote", "username", file);
}

std::string TevoConfig::get_class_name(const std::string& file) const
{
    return read_value("Automation", "className", file);
}

std::string TevoConfig::get_class_id(const std::string& file) const
{
    // The id comes back as the text in the file; it is neither checked nor converted here.
    return read_value("Automation", "classId", file);
}
