#include <backend/TevoEnvironment.h>

namespace {

const TevoEnvironmentList*& installed_list()
{
    static const TevoEnvironmentList* list = nullptr; // not owned
    return list;
}

} // namespace

void set_environment_list(const TevoEnvironmentList* list)
{
    installed_list() = list;
}

const TevoEnvironmentList& get_environment_list()
{
    static const TevoEnvironmentList none;
    const TevoEnvironmentList* list = installed_list();
    return list ? *list : none;
}
