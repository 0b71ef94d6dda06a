#pragma once

// Installed client environments and file versions as a test writes them, for what reads them
// through installed_environment(); the test installs it.
#include <model/places/InstalledEnvironment.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class EnvironmentFake : public InstalledEnvironment
{
public:
    // Adds an environment at the end of the list; the record lives as long as this.
    ClientEnvironment& add(ClientEnvironment environment)
    {
        owned.push_back(std::make_unique<ClientEnvironment>(std::move(environment)));
        list.push_back(owned.back().get());
        return *owned.back();
    }

    void clear()
    {
        list.clear();
        owned.clear();
    }

    const ClientEnvironmentList& client_environments() const override { return list; }
    bool read_file_version(const std::string& path, FileVersion& version) const override
    {
        const auto found = versions.find(path);
        if (found == versions.end())
            return false;
        version = found->second;
        return true;
    }

    std::map<std::string, FileVersion> versions; // by program path

private:
    std::vector<std::unique_ptr<ClientEnvironment>> owned;
    ClientEnvironmentList list;
};
