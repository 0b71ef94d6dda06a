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

// One installed environment of the back end's desktop client, as far as the installation
// settings need it.
struct ClientEnvironment
{
    std::string install_folder;                   // the environment's own folder ("TSE")
    std::vector<std::string> configuration_paths; // full paths of its client configuration files
};

// What the installed-environment check found at start-up: the client environments and the
// reader of file versions. The check implements it and installs it in installed_environment();
// until then there are no environments and no version is readable.
class InstalledEnvironment
{
public:
    virtual ~InstalledEnvironment() = default;

    // The installed client environments in list order.
    virtual std::vector<ClientEnvironment> client_environments() const = 0;
    // The file version of a program file; false when it has none or cannot be read.
    virtual bool read_file_version(const std::string& path, FileVersion& version) const = 0;
};

// The process-wide environment (not owned; it must outlive its use); null before the check ran.
Service<const InstalledEnvironment*>& installed_environment();
