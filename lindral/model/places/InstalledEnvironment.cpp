#include <model/places/InstalledEnvironment.h>

namespace {

const InstalledEnvironment*& installed()
{
    static const InstalledEnvironment* environment = nullptr; // not owned
    return environment;
}

} // namespace

void set_installed_environment(const InstalledEnvironment* environment)
{
    installed() = environment;
}

const InstalledEnvironment* get_installed_environment()
{
    return installed();
}
