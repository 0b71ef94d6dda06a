/*
 * Keeps one process-wide list of class ids, created on first use, which both public methods reach
 * through list().
 */
#include "LoginManager.h"

#include <algorithm>

std::vector<CLSID>& LoginManager::list()
{
    static std::vector<CLSID> logged_in;
    return logged_in;
}

bool LoginManager::IsLoggedIn(const CLSID& clsid)
{
    const std::vector<CLSID>& ids = list();
    return std::find(ids.begin(), ids.end(), clsid) != ids.end();
}

void LoginManager::Add(const CLSID& clsid)
{
    list().push_back(clsid);
}
