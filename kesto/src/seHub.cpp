/*
 * Keeps one process-wide list of hubs, joined in the constructors and left in the destructor, so
 * that a seHubber can run its function on the first hub listed with the wanted type.
 */
#include <kesto/seHub.h>

#include <kesto/sElementFunction.h>

seHub::seHub(sType type) : sElement(type)
{
    registerMe(this);
}

seHub::seHub(const char* type_name) : sElement(sType(type_name))
{
    registerMe(this);
}

seHub::~seHub()
{
    deregisterMe(this);
}

seHub* seHub::find(sType t)
{
    sPtrArray<seHub>& all = hubs();
    for (int i = 0; i < all.get_count(); ++i)
        if (all.get_at(i)->get_type() == t)
            return all.get_at(i);
    return nullptr;
}

sPtrArray<seHub>& seHub::hubs()
{
    // Made on first use, so even a static hub can register here.
    static sPtrArray<seHub> registered;
    return registered;
}

void seHub::registerMe(seHub* hub)
{
    hubs().append(hub);
}

void seHub::deregisterMe(seHub* hub)
{
    hubs().remove(hub);
}

seHubber::seHubber(sType t, sElementFunction& f)
{
    if (seHub* hub = seHub::find(t)) {
        hub->recurse(f);
        result = 0;
    }
}
