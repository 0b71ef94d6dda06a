/*
 * Joins client file names to their storage folder and holds the process's single environment slot.
 */
#include <model/places/InstalledEnvironment.h>

std::vector<std::string> ClientEnvironment::configuration_paths() const
{
    std::vector<std::string> paths;
    for (const std::string& file : configuration_files)
        paths.push_back(storage_path + "/" + file);
    return paths;
}

Service<const InstalledEnvironment*>& installed_environment()
{
    // Built on the first call, so static initialisers elsewhere can use it.
    static Service<const InstalledEnvironment*> environment;
    return environment;
}
