#include <model/places/Installation.h>

#include <model/places/InstalledEnvironment.h>
#include <model/places/LogError.h>

#include <platform/AsciiText.h>
#include <platform/Folders.h>
#include <platform/IniFile.h>
#include <platform/RegKey.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr const char* settings_file_name = "Lindral.ini";
constexpr const char* product_key = "SOFTWARE\\Tevo\\Lindral";
constexpr const char* shares_key = "SYSTEM\\CurrentControlSet\\Services\\lanmanServer\\Shares";
// The registry reads of these settings take a path-sized buffer, as the installation wrote them.
constexpr std::size_t path_buffer = 260;
// Settings values come back with at most 260 characters.
constexpr std::size_t setting_buffer = 261;
// Share names and data that do not fit these buffers are skipped.
constexpr std::size_t share_buffer = 261;

enum class LocalState { Unknown, Local, NotLocal };

struct InstallationState
{
    std::string root;
    LocalState local = LocalState::Unknown;
    std::string computer_name;
    // Share name and shared folder, in the order the registry lists them, so that of two
    // folders of equal length the first listed wins.
    std::vector<std::pair<std::string, std::string>> shares;
    // The user file's values while the user has no data folder: kept for this run, never written
    // to a file that other users could share. Keyed by folded section and key.
    std::map<std::string, std::string> user_settings_in_memory;
};

InstallationState& state()
{
    static InstallationState values;
    return values;
}

std::string memory_key(std::string_view section, std::string_view key)
{
    std::string folded;
    for (char c : section)
        folded += ascii_lower(c);
    folded += '\n';
    for (char c : key)
        folded += ascii_lower(c);
    return folded;
}

// The leading decimal number of a text, as the profile calls read numbers: blanks, an optional
// sign, digits; 32-bit arithmetic wraps.
int leading_number(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::uint32_t number = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        number = number * 10u + static_cast<std::uint32_t>(text[i] - '0');
    if (negative)
        number = 0u - number;
    return static_cast<int>(number);
}

void replace_all(std::string& text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Fills the share table from the machine's shares: one multi-string value per share, named by
// the share, whose first entry holding "Path=" gives the folder. A key that cannot be opened
// leaves the table empty, so that the next conversion tries again.
void load_share_table()
{
    RegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, shares_key, RegAccess::Read) != ERROR_SUCCESS)
        return;
    for (std::uint32_t index = 0;; ++index) {
        std::string name;
        RegValue value;
        const long code = key.EnumValue(index, name, value, share_buffer, share_buffer);
        if (code == ERROR_MORE_DATA)
            continue;
        if (code != ERROR_SUCCESS)
            break;
        if (value.type != RegType::MultiString)
            continue;
        for (const std::string& entry : value.list) {
            const std::size_t at = entry.find("Path=");
            if (at == std::string::npos)
                continue;
            std::string folder = entry;
            folder.erase(at, 5);
            state().shares.emplace_back(name, std::move(folder));
            break;
        }
    }
}

// The length of `folder` (less trailing slashes) when `path` lies in it or is it, else npos.
std::size_t leading_folder_length(std::string_view path, std::string_view folder)
{
    while (!folder.empty() && folder.back() == '/')
        folder.remove_suffix(1);
    if (!folder.empty() && path == folder)
        return folder.size();
    if (path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
        path[folder.size()] == '/')
        return folder.size();
    return std::string_view::npos;
}

bool is_class_id(std::string_view text)
{
    // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return false;
    for (std::size_t i = 1; i < 37; ++i) {
        const char c = text[i];
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        const bool hex = ascii_hex_value(c) >= 0;
        if (dash ? c != '-' : !hex)
            return false;
    }
    return true;
}

std::string client_program_of(const ClientEnvironment& environment)
{
    return environment.install_folder + "/bin/tw.exe";
}

std::string format_message(const char* format, std::string_view first, std::string_view second = {})
{
    const std::string a(first);
    const std::string b(second);
    const int size = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str());
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, a.c_str(), b.c_str());
    return text;
}

void log_no_write_authorization(const std::string& message)
{
    LogError(32, 1, message.c_str());
}

} // namespace

void SetRootFolder(std::string_view root)
{
    if (state().root != root)
        state().local = LocalState::Unknown;
    state().root = std::string(root);
}

std::string get_install_root()
{
    return state().root;
}

std::string get_user_data_folder(std::string_view sub)
{
    std::string folder = Folders::user_data_folder();
    if (folder.empty() || !Folders::create_folders(folder)) {
        LogError(30, 0);
        return {};
    }
    if (!sub.empty()) {
        folder += '/';
        folder += sub;
        // A sub-folder that cannot be made is found missing by whoever writes into it.
        Folders::create_folders(folder);
    }
    return folder;
}

std::string get_settings_file_path(bool user)
{
    const std::string folder =
        user ? get_user_data_folder() : Folders::machine_settings_folder(get_install_root());
    if (folder.empty())
        return {};
    return folder + "/" + settings_file_name;
}

std::string read_setting_string(bool user, std::string_view section, std::string_view key)
{
    const std::string file = get_settings_file_path(user);
    if (file.empty()) {
        if (!user)
            return {};
        const auto& memory = state().user_settings_in_memory;
        const auto found = memory.find(memory_key(section, key));
        if (found == memory.end())
            return {};
        return found->second.substr(0, setting_buffer - 1);
    }
    return IniFile::GetPrivateProfileString(section, key, "", setting_buffer, file);
}

int read_setting_int(bool user, std::string_view section, std::string_view key)
{
    const std::string file = get_settings_file_path(user);
    if (file.empty())
        return leading_number(read_setting_string(user, section, key));
    return IniFile::GetPrivateProfileInt(section, key, 0, file);
}

void write_setting_string(bool user, std::string_view section, std::string_view key,
                          std::string_view value)
{
    const std::string file = get_settings_file_path(user);
    if (file.empty()) {
        if (user)
            state().user_settings_in_memory[memory_key(section, key)] = std::string(value);
        return;
    }
    // The settings are a convenience: a file that cannot be written loses the value.
    static_cast<void>(IniFile::WritePrivateProfileString(section, key, value, file));
}

void write_setting_int(bool user, std::string_view section, std::string_view key, int value)
{
    write_setting_string(user, section, key, std::to_string(value));
}

bool is_local_installation()
{
    InstallationState& values = state();
    if (values.local == LocalState::Unknown) {
        values.local = LocalState::NotLocal;
        RegKey key;
        std::string location;
        // Paths compare exactly here: two spellings that differ in case are two folders.
        if (key.Open(HKEY_LOCAL_MACHINE, product_key, RegAccess::Read) == ERROR_SUCCESS &&
            key.QueryString("Location", location, path_buffer) == ERROR_SUCCESS &&
            location == values.root)
            values.local = LocalState::Local;
    }
    return values.local == LocalState::Local;
}

std::string get_computer_name()
{
    if (state().computer_name.empty())
        state().computer_name = Folders::computer_name();
    return state().computer_name;
}

std::string to_unc_path(std::string_view path)
{
    if (path.empty())
        return {};
    if (path.size() >= 2 && path[0] == '/' && path[1] == '/')
        return std::string(path);
    if (state().shares.empty())
        load_share_table();

    const std::pair<std::string, std::string>* chosen = nullptr;
    std::size_t chosen_length = 0;
    for (const auto& share : state().shares) {
        if (share.second.empty())
            continue;
        const std::size_t length = leading_folder_length(path, share.second);
        if (length == std::string_view::npos)
            continue;
        if (!chosen || length > chosen_length) {
            chosen = &share;
            chosen_length = length;
        }
    }
    if (!chosen)
        return std::string(path);
    return "//" + get_computer_name() + "/" + chosen->first +
           std::string(path.substr(chosen_length));
}

std::string get_root_unc_path()
{
    return to_unc_path(get_install_root());
}

std::string get_registered_client_path(std::string_view class_id)
{
    if (class_id.empty())
        return {};
    RegKey key;
    std::string command;
    if (key.Open(HKEY_CLASSES_ROOT, "CLSID\\" + std::string(class_id) + "\\LocalServer32",
                 RegAccess::Read) != ERROR_SUCCESS ||
        key.QueryString("", command, path_buffer) != ERROR_SUCCESS)
        return {};

    // The switch is a word of its own: a folder of the program's path may well be called
    // "/Automation" here, where the slash also separates folders.
    const std::string_view switch_text = " /Automation";
    std::size_t at = command.find(switch_text);
    while (at != std::string::npos) {
        const std::size_t after = at + switch_text.size();
        if (after == command.size() || command[after] == ' ')
            break;
        at = command.find(switch_text, at + 1);
    }
    if (at == std::string::npos)
        return {};
    std::string client = command.substr(0, at);
    // The registration quotes the program, whose path may hold blanks.
    if (client.size() >= 2 && client.front() == '"' && client.back() == '"')
        client = client.substr(1, client.size() - 2);
    return to_unc_path(client);
}

bool same_file_version(const std::string& path_a, const std::string& path_b)
{
    const InstalledEnvironment* environment = installed_environment().get();
    FileVersion a;
    FileVersion b;
    return environment && environment->read_file_version(path_a, a) &&
           environment->read_file_version(path_b, b) && a == b;
}

std::string find_matching_client(const std::string& client_path)
{
    const InstalledEnvironment* environment = installed_environment().get();
    if (!environment)
        return client_path;
    std::string matching = client_path;
    for (const ClientEnvironment* client : environment->client_environments()) {
        const std::string candidate = client_program_of(*client);
        if (same_file_version(candidate, client_path))
            matching = candidate;
    }
    return matching;
}

void register_automation_server(std::string_view prog_id, std::string_view client_path,
                                std::string_view configuration_file, std::string_view class_id)
{
    if (is_local_installation())
        return;

    // The four values come from a document's settings, which any user may edit; a class
    // registration started from them would run any program for every user of the machine. So
    // only what an installed environment's own configuration names is registered, with that
    // environment's client program.
    if (prog_id.empty() || prog_id.find('\\') != std::string_view::npos || !is_class_id(class_id)) {
        LogError(34, 1, std::string(configuration_file).c_str());
        return;
    }
    static const ClientEnvironmentList none;
    const InstalledEnvironment* installed = installed_environment().get();
    const ClientEnvironment* owner = nullptr;
    std::string owner_configuration;
    for (const ClientEnvironment* environment :
         installed ? installed->client_environments() : none) {
        for (const std::string& path : environment->configuration_paths()) {
            if (!path.empty() &&
                (path == configuration_file || to_unc_path(path) == configuration_file)) {
                owner = environment;
                owner_configuration = path;
                break;
            }
        }
        if (owner)
            break;
    }
    if (!owner ||
        !ascii_equal_ignoring_case(IniFile::GetPrivateProfileString("Automation", "className", "",
                                                              path_buffer, owner_configuration),
                             prog_id) ||
        !ascii_equal_ignoring_case(IniFile::GetPrivateProfileString("Automation", "classId", "",
                                                              path_buffer, owner_configuration),
                             class_id)) {
        LogError(34, 1, std::string(configuration_file).c_str());
        return;
    }

    const std::string prog(prog_id);
    const std::string clsid(class_id);
    const std::string clsid_path = "CLSID\\" + clsid;
    {
        // A class id that another server owns keeps its registration.
        RegKey existing;
        if (existing.Open(HKEY_CLASSES_ROOT, clsid_path, RegAccess::Read) == ERROR_SUCCESS) {
            RegKey registered_prog;
            std::string registered;
            if (registered_prog.Open(existing, "ProgID", RegAccess::Read) != ERROR_SUCCESS ||
                registered_prog.QueryString("", registered) != ERROR_SUCCESS ||
                !ascii_equal_ignoring_case(registered, prog)) {
                log_no_write_authorization(format_message(
                    "HKEY_CLASSES_ROOT\\%s is registered for another server", clsid_path));
                return;
            }
        }
    }

    std::string description = prog;
    replace_all(description, "Tevo.Application.", "Tevo Application on ");
    const char* const cannot_open_machine =
        "HKEY_LOCAL_MACHINE\\%s could not be opened for write access";
    const char* const cannot_open_classes =
        "HKEY_CLASSES_ROOT\\%s could not be opened for write access";

    // Windows always has the two standard keys; a fresh hive here may lack them, so they are
    // created, which a hive that refuses writes refuses as it refuses opening them for writing.
    RegKey machine_classes;
    if (machine_classes.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes", RegAccess::All) !=
        ERROR_SUCCESS) {
        log_no_write_authorization(format_message(cannot_open_machine, "SOFTWARE\\Classes"));
        return;
    }
    if (machine_classes.SetKeyValue(prog, description) != ERROR_SUCCESS) {
        log_no_write_authorization(
            format_message("HKEY_LOCAL_MACHINE\\%s\\%s could not be opened for write access",
                           "SOFTWARE\\Classes", prog));
        return;
    }
    RegKey prog_key;
    if (prog_key.Open(HKEY_CLASSES_ROOT, prog, RegAccess::All) != ERROR_SUCCESS) {
        log_no_write_authorization(format_message(cannot_open_classes, prog));
        return;
    }
    static_cast<void>(prog_key.SetKeyValue("CLSID", clsid));
    RegKey class_ids;
    if (class_ids.Create(HKEY_CLASSES_ROOT, "CLSID", RegAccess::All) != ERROR_SUCCESS) {
        log_no_write_authorization(format_message(cannot_open_classes, "CLSID"));
        return;
    }
    static_cast<void>(class_ids.SetKeyValue(clsid, description));
    RegKey class_key;
    if (class_key.Open(HKEY_CLASSES_ROOT, clsid_path, RegAccess::All) != ERROR_SUCCESS) {
        log_no_write_authorization(format_message(cannot_open_classes, clsid_path));
        return;
    }
    static_cast<void>(class_key.SetKeyValue("InProcHandler32", "ole32.dll"));
    // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
    // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    static_cast<void>(class_key.SetKeyValue("LocalServer32",
                                            "\"" + client_program_of(*owner) + "\" /Automation \"" +
                                                std::string(configuration_file) + "\""));
#pragma GCC diagnostic pop
    static_cast<void>(class_key.SetKeyValue("ProgID", prog));
}

void forget_installation_facts()
{
    InstallationState& values = state();
    values.local = LocalState::Unknown;
    values.computer_name.clear();
    values.shares.clear();
    values.user_settings_in_memory.clear();
}
