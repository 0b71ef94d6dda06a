#pragma once

#include <com/Guid.h>

#include <vector>

// The linking servers that have been given the portal's login in this process, so that each is
// logged in once. Class ids are compared by their 16 bytes, so the case a text wrote them in
// does not matter. Never shrinks: a server whose login failed is not asked again either.
class LoginManager
{
public:
    static bool IsLoggedIn(const CLSID& clsid);
    // Callers add a class id only when it is not in the list yet.
    static void Add(const CLSID& clsid);

private:
    static std::vector<CLSID>& list();
};
