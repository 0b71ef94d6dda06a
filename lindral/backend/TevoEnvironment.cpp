/*
 * Holds the process-wide environment list service, constructed on first use.
 */
#include <backend/TevoEnvironment.h>

Service<const TevoEnvironmentList*>& environment_list()
{
    static Service<const TevoEnvironmentList*> list;
    return list;
}
