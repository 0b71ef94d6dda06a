/*
 * Works out at start-up which browser view, help view, navigator control and desktop client
 * environments are present, and publishes the results through process-wide services. Version facts
 * come from text records beside the files, found directly or through a registry class key, and are
 * compared either as four numbers or as free text. CheckInstalledEnvironment drives the steps in a
 * fixed order: the navigator step reads the browser result from installed_controls(), and the help
 * step adds to what the navigator step stored there. The client environments stay in one static
 * store, which collect_environments fills and FreeEnvironmentList empties.
 */
#include <backend/EnvironmentCheck.h>

#include <model/places/Installation.h>
#include <model/places/lxPlace.h>
#include <model/text/StringIds.h>
#include <model/text/TextArgument.h>
#include <model/text/cResString.h>

#include <com/InprocServer.h>

#include <platform/AsciiText.h>
#include <platform/Folders.h>
#include <platform/Prompt.h>
#include <platform/RegKey.h>

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// Registry values that hold paths are read into path-sized buffers, as the installation wrote them.
constexpr std::size_t path_buffer = 260;

constexpr const char* browser_minimum = "4.71.1008.3";
constexpr const char* help_minimum = "4.73.8252";
// This text goes into the messages, while the comparison uses navigator_minimum_parts below.
// Change both together, or users are told a different minimum from the one applied.
constexpr const char* navigator_minimum = "2.5.9.9";
constexpr std::array<std::uint32_t, 4> navigator_minimum_parts{2, 5, 9, 9};

// The environment records live here for the whole run; the list hands out pointers to them.
struct EnvironmentStore
{
    // Each record is a separate heap object, so the pointers in `list` stay good when this vector
    // grows and moves its elements.
    std::vector<std::unique_ptr<ClientEnvironment>> owned;
    ClientEnvironmentList list;
};

EnvironmentStore& store()
{
    static EnvironmentStore environments;
    return environments;
}

// The places see the environments and version records through this view of the check's results.
class CheckedEnvironment final : public InstalledEnvironment
{
public:
    const ClientEnvironmentList& client_environments() const override { return store().list; }

    // Passes on the four numbers of the record and drops its strings. On failure `version` keeps
    // the caller's value.
    bool read_file_version(const std::string& path, FileVersion& version) const override
    {
        FileVersionInfo record;
        if (!ReadFileVersionInfo(path, record))
            return false;
        version = record.fixed;
        return true;
    }
};

void show_message(const std::string& text, Prompt::Icon icon)
{
    Prompt::Message(cResString(string_ids::ProgramTitle).get_text(), text, icon).DoModal();
}

// A control that is registered but too old, or none at all: each is reported as what it is.
void report_wrong_navigator(bool installed)
{
    const unsigned text = installed ? string_ids::WrongNavigatorVersion
                                  : string_ids::NavigatorNotInstalled;
    show_message(insert_text_argument(cResString(text).get_text(), navigator_minimum),
                 Prompt::Icon::warning);
}

// Qt's version is used when no function is installed. A function that returns an empty text is
// taken at its word, and check_view then reads that as not installed.
std::string view_version(const Service<std::function<std::string()>>& source)
{
    const std::function<std::string()>& version = source.get();
    return version ? version() : std::string(qVersion());
}

// One view's version text and whether it is new enough.
void check_view(const Service<std::function<std::string()>>& source, const char* minimum,
                std::string& text, bool& usable)
{
    text = view_version(source);
    // Judged before the placeholder text goes in. Compared as a version, "Not Installed" would
    // pass, because 'N' sorts after the '4' that starts both minimums.
    usable = !text.empty() && compare_version_texts(text, minimum) >= 0;
    if (text.empty())
        text = cResString(string_ids::NotInstalled).get_text();
}

// Reads one of the four numbers of a version record's first line.
bool read_part(std::string_view text, std::uint32_t& part)
{
    // Five digits at most keeps the sum at 99999 or less, so it cannot overflow 32 bits. The last
    // test then cuts the range to 16 bits: 65535 passes, 65536 fails.
    if (text.empty() || text.size() > 5)
        return false;
    part = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        part = part * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return part <= 0xffff;
}

bool read_fixed_version(std::string_view line, FileVersion& version)
{
    std::array<std::uint32_t, 4> parts{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t dot = line.find('.');
        // A dot must follow each part except the last. "2.5.9" fails at the third part, where the
        // dot is missing, and "2.5.9.9.1" fails at the fourth, where one is left over.
        if ((dot == std::string_view::npos) != (i == parts.size() - 1))
            return false;
        if (!read_part(line.substr(0, dot), parts[i]))
            return false;
        line = dot == std::string_view::npos ? std::string_view() : line.substr(dot + 1);
    }
    version.high = parts[0] << 16 | parts[1];
    version.low = parts[2] << 16 | parts[3];
    return true;
}

std::string version_text(const FileVersion& version)
{
    // The longest result, "65535.65535.65535.65535", takes 23 characters and the terminator, so it
    // fits.
    char text[48];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned(version.high >> 16),
                  unsigned(version.high & 0xffff), unsigned(version.low >> 16),
                  unsigned(version.low & 0xffff));
    return text;
}

bool at_least(const FileVersion& version, const std::array<std::uint32_t, 4>& minimum)
{
    const std::array<std::uint32_t, 4> parts{version.high >> 16, version.high & 0xffff,
                                             version.low >> 16, version.low & 0xffff};
    return !std::lexicographical_compare(parts.begin(), parts.end(), minimum.begin(),
                                         minimum.end());
}

bool has_twc_extension(const std::string& name)
{
    constexpr std::string_view extension = ".twc";
    // The name must be longer than the extension, so a file called just ".twc" does not count.
    return name.size() > extension.size() &&
           ascii_equal_ignoring_case(std::string_view(name).substr(name.size() - extension.size()),
                                     extension);
}

// The client configuration files of a folder, by name: the file system lists them in no order
// of its own.
std::vector<std::string> configuration_files_in(const std::string& folder)
{
    std::vector<std::string> names;
    // With an error code the iterator does not throw for a folder that is missing or unreadable:
    // the loop ends, and the names found so far are returned, possibly none.
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // Kept apart from `error`, so an entry whose type cannot be read is skipped without ending
        // the whole listing.
        std::error_code kind_error;
        if (has_twc_extension(name) && entry->is_regular_file(kind_error))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Builds one record from what can be found; a missing piece does not make it fail. The storage
// folder comes from "StoragePath", else from the folder part of "Default", else it is "lib/user"
// under the installation.
std::unique_ptr<ClientEnvironment> read_environment(const std::string& name, const std::string& tse)
{
    auto environment = std::make_unique<ClientEnvironment>();
    environment->name = name;
    environment->install_folder = tse;
    FileVersionInfo client;
    // The FileVersion string is taken here instead of the four numbers, since client versions such
    // as "T40c" hold letters.
    if (ReadFileVersionInfo(tse + "/bin/tw.exe", client))
        environment->client_version = client.file_version;

    RegKey configuration;
    if (configuration.Open(HKEY_CURRENT_USER, "Software\\Tevo\\" + name + "\\Configuration",
                           RegAccess::Read) == ERROR_SUCCESS) {
        std::string storage;
        if (configuration.QueryString("StoragePath", storage, path_buffer) == ERROR_SUCCESS)
            environment->storage_path = storage;
        std::string default_path;
        if (configuration.QueryString("Default", default_path, path_buffer) == ERROR_SUCCESS) {
            // "/data/user/main.twc" gives the configuration "main.twc" and, if no storage path is
            // known yet, the folder "/data/user". A value without a slash is ignored.
            const std::size_t slash = default_path.find_last_of('/');
            if (slash != std::string::npos) {
                environment->default_configuration = default_path.substr(slash + 1);
                if (environment->storage_path.empty())
                    environment->storage_path = default_path.substr(0, slash);
            }
        }
    }
    if (environment->storage_path.empty())
        environment->storage_path = tse + "/lib/user";
    // Must come after the fallbacks above, which settle the folder to be listed.
    environment->configuration_files = configuration_files_in(environment->storage_path);
    return environment;
}

void collect_environments()
{
    // Starting from an empty store keeps a second run from listing each environment twice. It also
    // ends the life of records handed out earlier.
    FreeEnvironmentList();
    RegKey tevo;
    if (tevo.Open(HKEY_LOCAL_MACHINE, "Software\\Tevo", RegAccess::Read) != ERROR_SUCCESS)
        return;
    EnvironmentStore& environments = store();
    // Subkeys are numbered from 0, and the first index that cannot be read ends the loop. A subkey
    // without a "TSE" value is no client installation and is passed over.
    for (std::uint32_t index = 0;; ++index) {
        std::string name;
        if (tevo.EnumKey(index, name) != ERROR_SUCCESS)
            break;
        RegKey key;
        std::string tse;
        if (key.Open(HKEY_LOCAL_MACHINE, "Software\\Tevo\\" + name, RegAccess::Read) !=
                ERROR_SUCCESS ||
            key.QueryString("TSE", tse, path_buffer) != ERROR_SUCCESS)
            continue;
        environments.owned.push_back(read_environment(name, tse));
        environments.list.push_back(environments.owned.back().get());
    }
}

// Copies the navigator control from the program's "bin" place into the user's plug-in folder
// and registers the copy there; false when either fails.
bool install_navigator()
{
    lxPlace bin("", "bin");
    const std::string source_folder = bin.get_path();
    const std::string folder = navigator_plugin_folder();
    // Empty folders are refused before any path is joined, as "/" plus the library name would
    // point at the root of the file system.
    if (source_folder.empty() || folder.empty() || !Folders::create_folders(folder))
        return false;
    const std::string source = source_folder + "/" + navigator_library_name;
    // ReadFileVersionInfo looks for a record at the library's path plus ".version", so the record
    // has to travel with the copy under the matching name.
    const std::string target = folder + "/" + navigator_library_name;
    if (!Folders::copy_file(source, target, false))
        return false;
    // The copy's version is read from its own record, which must not be an older copy's.
    if (Folders::exists(source + ".version"))
        Folders::copy_file(source + ".version", target + ".version", false);
    else
        Folders::delete_file(target + ".version");
    // A library without the registration entry is checked again all the same.
    return RegisterServerLibrary(target) != CO_E_DLLNOTFOUND;
}

} // namespace

// Like the two services below, this one is built on the first call, so it can be used without
// regard to the order in which static objects are set up.
Service<InstalledControls>& installed_controls()
{
    static Service<InstalledControls> controls;
    return controls;
}

Service<std::function<std::string()>>& browser_view_version()
{
    static Service<std::function<std::string()>> version;
    return version;
}

Service<std::function<std::string()>>& help_view_version()
{
    static Service<std::function<std::string()>> version;
    return version;
}

int compare_version_texts(std::string_view a, std::string_view b)
{
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            // Leading zeros do not count; then the longer run is the greater number.
            while (i < a.size() && a[i] == '0')
                ++i;
            while (j < b.size() && b[j] == '0')
                ++j;
            const std::size_t start_a = i;
            const std::size_t start_b = j;
            while (i < a.size() && is_digit(a[i]))
                ++i;
            while (j < b.size() && is_digit(b[j]))
                ++j;
            // Digit runs are compared as text and not converted, so no length can overflow.
            // Without leading zeros "1008" beats "999" by its length, and runs of equal length
            // sort as their numbers do. A run of zeros becomes empty, which makes "0" equal to
            // "00" and less than "1".
            const std::string_view run_a = a.substr(start_a, i - start_a);
            const std::string_view run_b = b.substr(start_b, j - start_b);
            if (run_a.size() != run_b.size())
                return run_a.size() < run_b.size() ? -1 : 1;
            if (const int order = run_a.compare(run_b); order != 0)
                return order < 0 ? -1 : 1;
            // Both indexes already stand behind their runs; the step at the end of the loop would
            // skip a character that has not been compared.
            continue;
        }
        // Plain char may be signed; the casts make bytes above 127 sort after ASCII on every
        // platform.
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // One text has run out, and what remains of the other makes it the newer: "7.1a" is above
    // "7.1", and "2.5.0" is above "2.5", not equal to it.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

void CheckInstalledEnvironment()
{
    // Static, so the address passed on outlives this call. The object looks into the store each
    // time it is asked, so it can be installed before the environments are collected.
    static const CheckedEnvironment checked;
    installed_environment().install(&checked);

    // The system's short name only ever named Windows platforms: it stays empty here, and an
    // unknown platform is no fault worth a log entry.
    InstalledControls controls;
    check_view(browser_view_version(), browser_minimum, controls.browser_version,
               controls.browser_usable);
    // Has to be stored before CheckNavigatorControl runs, which takes `browser_usable` from here
    // and stays silent without it.
    installed_controls().install(controls);
    browser_usable().install(controls.browser_usable);
    if (!controls.browser_usable)
        ReportBrowserTooOld();

    collect_environments();
    CheckNavigatorControl(false);

    // The navigator check has stored its own results meanwhile. Installing the older local copy
    // would wipe them, so the help fields are added to a fresh one.
    controls = installed_controls().get();
    check_view(help_view_version(), help_minimum, controls.help_version, controls.help_usable);
    installed_controls().install(controls);
}

void FreeEnvironmentList()
{
    EnvironmentStore& environments = store();
    // The pointers go before the records they point to, so the list at no time holds a deleted
    // one. Pointers kept elsewhere end with this call.
    environments.list.clear();
    environments.owned.clear();
}

// Runs at most twice: a first pass that installs the control calls itself with `retry` set, and
// that second pass either finds it usable or reports it and stops.
void CheckNavigatorControl(bool retry)
{
    InstalledControls controls = installed_controls().get();
    FileVersionInfo record;
    // A class that is registered but whose file has no readable version record counts as not
    // installed.
    const bool installed = GetServerVersionByClsid(navigator_class_id, "InprocServer32", record);
    if (installed) {
        controls.navigator_version = version_text(record.fixed);
        controls.navigator_usable = at_least(record.fixed, navigator_minimum_parts);
    } else {
        controls.navigator_version = cResString(string_ids::NotInstalled).get_text();
        controls.navigator_usable = false;
    }
    // Stored ahead of the early returns below, so the result is up to date on every way out; a
    // second pass replaces it.
    installed_controls().install(controls);

    // Without a browser the portal does not work anyway: nothing to report or install.
    if (controls.navigator_usable || !controls.browser_usable)
        return;
    // A local installation gets the message at once and no copy is attempted.
    if (is_local_installation() || retry) {
        report_wrong_navigator(installed);
        return;
    }
    if (!install_navigator()) {
        report_wrong_navigator(installed);
        return;
    }
    CheckNavigatorControl(true);
}

bool CheckClientVersion(const std::string& version)
{
    // The two version styles need their own minimum: 'T' sorts after '7', so "T40a" would pass
    // against "7.1a", but against "T40c" it is too old because 'a' comes before 'c'. An empty or
    // one-character text does not match "T4" and is measured against "7.1a".
    const char* minimum = version.compare(0, 2, "T4") == 0 ? "T40c" : "7.1a";
    if (compare_version_texts(version, minimum) >= 0)
        return true;
    const Prompt question = Prompt::YesNo(
        cResString(string_ids::ProgramTitle).get_text(),
        insert_text_argument(cResString(string_ids::ClientVersionTooOld).get_text(), minimum),
        Prompt::Icon::error);
    return question.DoModal() == IDYES;
}


#ifndef LINDRAL_PRIVATE_LIBDIR
// The build may define its own value. It must be relative to the prefix, since joining an absolute
// path with "/" would discard the prefix.
#define LINDRAL_PRIVATE_LIBDIR "lib/lindral"
#endif

bool ReadFileVersionInfo(const std::string& path, FileVersionInfo& record)
{
    std::ifstream in(path + ".version", std::ios::binary);
    if (!in) {
        // An installed prefix keeps only programs in bin/: the records of its programs lie in
        // the private library folder beside the libraries' records.
        const std::filesystem::path file(path);
        // For "/opt/app/bin/tool" the second place tried is "/opt/app/lib/lindral/tool.version".
        // It is tried after the record beside the file could not be opened, and for folders named
        // "bin" alone.
        const std::filesystem::path folder = file.parent_path();
        if (folder.filename() == "bin")
            in.open(folder.parent_path() / LINDRAL_PRIVATE_LIBDIR /
                        (file.filename().string() + ".version"),
                    std::ios::binary);
    }
    if (!in)
        return false;
    std::string line;
    if (!std::getline(in, line))
        return false;
    // The stream is binary, so the CR of a CR LF ending is still on the line and would spoil the
    // last number.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // Filled apart from the caller's record and moved there at the end, so a malformed first line
    // changes nothing outside.
    FileVersionInfo read;
    if (!read_fixed_version(trim_blanks(line), read.fixed))
        return false;

    // Ties each name to the member it fills, so a further string needs just a row here and a field
    // in the struct. Names must match exactly, including case.
    const struct
    {
        const char* name;
        std::string FileVersionInfo::*field;
    } names[] = {
        {"Comments", &FileVersionInfo::comments},
        {"CompanyName", &FileVersionInfo::company_name},
        {"FileDescription", &FileVersionInfo::file_description},
        {"FileVersion", &FileVersionInfo::file_version},
        {"InternalName", &FileVersionInfo::internal_name},
        {"LegalCopyright", &FileVersionInfo::legal_copyright},
        {"LegalTrademarks", &FileVersionInfo::legal_trademarks},
        {"OriginalFilename", &FileVersionInfo::original_filename},
        {"ProductName", &FileVersionInfo::product_name},
        {"ProductVersion", &FileVersionInfo::product_version},
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The first "=" splits the line, so "Comments=a=b" yields "a=b". If a name occurs twice,
        // the later line wins.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string_view name = std::string_view(line).substr(0, equals);
        for (const auto& entry : names) {
            if (name == entry.name)
                read.*entry.field = line.substr(equals + 1);
        }
    }
    record = std::move(read);
    return true;
}

bool GetServerVersionByClsid(const std::string& class_id, const std::string& sub_key,
                             FileVersionInfo& record)
{
    RegKey key;
    std::string path;
    // The empty value name asks for the key's default value, which is where a class registers the
    // path of its server file.
    if (key.Open(HKEY_CLASSES_ROOT, "CLSID\\" + class_id + "\\" + sub_key, RegAccess::Read) !=
            ERROR_SUCCESS ||
        key.QueryString("", path, path_buffer) != ERROR_SUCCESS)
        return false;
    // Registrations quote paths that hold blanks.
    if (!path.empty() && path.front() == '"') {
        path.erase(0, 1);
        // The opening quote is gone by now, so this finds the closing one; a path that lacks it is
        // used as it stands.
        const std::size_t quote = path.find('"');
        if (quote != std::string::npos)
            path.erase(quote, 1);
    }
    return ReadFileVersionInfo(path, record);
}

bool GetServerVersionByProgId(const std::string& prog_id, const std::string& sub_key,
                              FileVersionInfo& record)
{
    RegKey key;
    std::string class_id;
    if (key.Open(HKEY_CLASSES_ROOT, prog_id + "\\CLSID", RegAccess::Read) != ERROR_SUCCESS ||
        key.QueryString("", class_id, path_buffer) != ERROR_SUCCESS)
        return false;
    // The class id is used just as the registry stores it, braces included, because it becomes
    // part of the key name.
    return GetServerVersionByClsid(class_id, sub_key, record);
}

std::string navigator_plugin_folder()
{
    const std::string data = Folders::user_data_folder();
    // An empty result tells install_navigator that there is no user folder; adding the suffix
    // regardless would give a path at the file system's root.
    return data.empty() ? std::string() : data + "/plugins/ZenlarkSiteWalk";
}
