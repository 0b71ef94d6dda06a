/*
 * Holds the single ShellServices slot, built on first use.
 */
#include <app/ShellServices.h>

Service<ShellServices>& shell_services()
{
    static Service<ShellServices> services;
    return services;
}
