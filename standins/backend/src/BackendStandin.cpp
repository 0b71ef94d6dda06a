#include <standins/BackendStandin.h>

#include <com/ComApi.h>

#include <platform/IniFile.h>
#include <platform/RegKey.h>

#include <filesystem>

namespace {

constexpr std::size_t value_buffer = 1024;

std::string read_text(const char* section, const char* key, const std::string& file)
{
    return IniFile::GetPrivateProfileString(section, key, "", value_buffer, file);
}

// Resolves a relative path against the configuration's folder, not the working directory:
// "../j.log" in "/a/b/c.ini" gives "/a/j.log". An empty path stays empty, since joining it would
// turn "not set" into the folder itself.
std::string beside(const std::string& configuration, const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return path;
    return (std::filesystem::path(configuration).parent_path() / path).lexically_normal().string();
}

} // namespace

BackendStandinSettings BackendStandinSettings::read(const std::string& configuration)
{
    BackendStandinSettings settings;
    if (configuration.empty())
        return settings;
    // An empty or absent className keeps the default the settings were built with.
    const std::string prog_id = read_text("Automation", "className", configuration);
    if (!prog_id.empty())
        settings.prog_id = prog_id;
    settings.class_id = read_text("Automation", "classId", configuration);
    settings.release = IniFile::GetPrivateProfileInt("Standin", "release", 5, configuration);
    settings.fixtures = beside(configuration, read_text("Standin", "fixtures", configuration));
    settings.journal = beside(configuration, read_text("Standin", "journal", configuration));
    settings.switches = beside(configuration, read_text("Standin", "switches", configuration));
    return settings;
}

// Stops at the first key that fails, leaving those before it written. Paths go out as they stand,
// and read() takes a relative one from the folder of the file written here.
bool BackendStandinSettings::write(const std::string& configuration) const
{
    return IniFile::WritePrivateProfileString("Automation", "className", prog_id, configuration) &&
           IniFile::WritePrivateProfileString("Automation", "classId", class_id, configuration) &&
           IniFile::WritePrivateProfileString("Standin", "release", std::to_string(release),
                                              configuration) &&
           IniFile::WritePrivateProfileString("Standin", "fixtures", fixtures, configuration) &&
           IniFile::WritePrivateProfileString("Standin", "journal", journal, configuration) &&
           IniFile::WritePrivateProfileString("Standin", "switches", switches, configuration);
}

bool BackendStandinSettings::served_class(CLSID& clsid) const
{
    if (!class_id.empty()) {
        // CLSIDFromString wants the braces, so an id written without them gets them here.
        const std::string text = class_id.front() == '{' ? class_id : "{" + class_id + "}";
        return SUCCEEDED(CLSIDFromString(text, clsid));
    }
    if (FAILED(CLSIDFromProgID(prog_id, clsid)))
        clsid = BackendStandinClsid;
    return true;
}

std::string backend_standin_command_line(const std::string& program,
                                         const std::string& configuration)
{
    // The program is quoted when it holds a blank or tab, so that its path stays one argument; the
    // configuration is quoted either way.
    const bool blank = program.find_first_of(" \t") != std::string::npos;
    return (blank ? "\"" + program + "\"" : program) + " /Automation \"" + configuration + "\"";
}

long register_backend_standin(const std::string& program, const std::string& configuration,
                              std::string_view prog_id, const CLSID& clsid)
{
    const std::string class_key = "CLSID\\" + StringFromCLSID(clsid);
    // The keys to create under HKEY_CLASSES_ROOT, each with its default value. The first leads
    // from the prog id to the class, the last leads back.
    const struct
    {
        std::string key;
        std::string value;
    } entries[] = {
        {std::string(prog_id) + "\\CLSID", StringFromCLSID(clsid)},
        {class_key + "\\LocalServer32", backend_standin_command_line(program, configuration)},
        {class_key + "\\InprocHandler32", "ole32.dll"},
        {class_key + "\\ProgID", std::string(prog_id)},
    };
    for (const auto& entry : entries) {
        RegKey key;
        long code = key.Create(HKEY_CLASSES_ROOT, entry.key);
        if (code == ERROR_SUCCESS)
            code = key.SetString("", entry.value);
        if (code != ERROR_SUCCESS)
            return code;
    }
    return ERROR_SUCCESS;
}

long unregister_backend_standin(std::string_view prog_id, const CLSID& clsid)
{
    for (const std::string& path : {std::string(prog_id), "CLSID\\" + StringFromCLSID(clsid)}) {
        RegKey root;
        long code = root.Open(HKEY_CLASSES_ROOT, "", RegAccess::All);
        if (code == ERROR_SUCCESS)
            code = root.DeleteKey(path);
        // A key that is not there counts as removed, so unregistering twice, or after a
        // registration that stopped halfway, still succeeds.
        if (code != ERROR_SUCCESS && code != ERROR_FILE_NOT_FOUND)
            return code;
    }
    return ERROR_SUCCESS;
}
