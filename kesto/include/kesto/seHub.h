#pragma once

#include <kesto/sElement.h>
#include <kesto/sPtrArray.h>
#include <kesto/sType.h>

class sElementFunction;

// A global hub element, found by its type. Hubs register themselves while they live.
class seHub : public sElement
{
public:
    explicit seHub(sType type);
    explicit seHub(const char* type_name);
    ~seHub() override;

    // The first registered hub (registration order) whose type is exactly t; null when none.
    static seHub* find(sType t);
    static seHub* find(const char* type_name) { return find(sType(type_name)); }
    using sAttributes::find;

    // The registered hubs, in registration order (not owning). Made on first use, so that hubs
    // built as globals of any library find it ready.
    static sPtrArray<seHub>& hubs();

private:
    static void registerMe(seHub* hub);
    static void deregisterMe(seHub* hub);
};

// Runs a visitor over the hub of a type (recurse: the hub's descendants).
class seHubber
{
public:
    seHubber(sType t, sElementFunction& f);

    // 1 when no hub of the type existed, else 0.
    int getResult() const { return result; }

private:
    int result = 1;
};
