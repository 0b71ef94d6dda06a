#include <model/places/InstalledEnvironment.h>

Service<const InstalledEnvironment*>& installed_environment()
{
    static Service<const InstalledEnvironment*> environment;
    return environment;
}
