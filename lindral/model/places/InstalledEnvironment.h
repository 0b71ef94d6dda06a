#pragma once

#include <platform/Service.h>

#include <cstdint>
#include <string>
#include <vector>

// The four 16-bit parts of a file version in two double words, as version records hold them:
// high = major << 16 | minor, low = build << 16 | revision.
struct FileVersion
{
    std::uint32_t high = 0;
    std::uint32_t low = 0;

    bool operator==(const FileVersion& other) const = default;
};

// One installed environment of the back end's desktop client, as the start-up environment check
// collects it. The check owns the records; the readers of client configurations share them and
// set the selected configuration, which every other reader of the environment then sees.
struct ClientEnvironment
{
    std::string name;                             // the environment's registry key name
    std::string client_version;                   // "FileVersion" of its client program
    std::string install_folder;                   // its own folder ("TSE")
    std::string storage_path;                     // folder of its client configuration files
    std::string default_configuration;            // file name, without folder
    std::vector<std::string> configuration_files; // names of its ".twc" files, in find order
    std::string selected_configuration;           // set by the configuration readers

    // The full paths of its configuration files, in find order.
    std::vector<std::string> configuration_paths() const;
};

// The environments in list order; the records are not owned by the list.
using ClientEnvironmentList = std::vector<ClientEnvironment*>;

// What the installed-environment check found at start-up: the client environments and the
// reader of file versions. The check implements it and installs it in installed_environment();
// until then there are no environments and no version is readable.
class InstalledEnvironment
{
public:
    virtual ~InstalledEnvironment() = default;

    // The installed client environments in list order; they live as long as this.
    virtual const ClientEnvironmentList& client_environments() const = 0;
    // The file version of a program file; false when it has none or cannot be read.
    virtual bool read_file_version(const std::string& path, FileVersion& version) const = 0;
};

// The process-wide environment (not owned; it must outlive its use); null before the check ran.
Service<const InstalledEnvironment*>& installed_environment();
