/*
 * Pairs an element with a counterpart from a second tree and records the pair in a map. The
 * counterpart is sought under whatever the map holds for the element's parent, so a parent must be
 * processed before its children.
 */
#include <kesto/sMatcherFunction.h>

#include <kesto/sElement.h>

sMatcherFunction::sMatcherFunction(sElement* counter_root)
    : map(new Map), owns_map(1), counter_root(counter_root)
{
}

sMatcherFunction::sMatcherFunction(sElement* counter_root, Map* map)
    : map(map), owns_map(0), counter_root(counter_root)
{
}

sMatcherFunction::~sMatcherFunction()
{
    if (owns_map) {
        map->empty();
        delete map;
    }
}

void sMatcherFunction::process(sElement* e)
{
    sElement* c = locate_counterpart(e);
    sElement* r = c ? counterpart_found(e, c) : counterpart_not_found(e);
    // With no result, e stays unrecorded, and its children are then looked up under counter_root.
    if (!r)
        return;
    map->insert(e, r);
    process(e, r);
}

sElement* sMatcherFunction::counterpart_found(sElement* e, sElement* c)
{
    return c;
}

sElement* sMatcherFunction::counterpart_not_found(sElement* e)
{
    // Recorded as its own counterpart, e then has its children looked up among its own members.
    return e;
}

sElement* sMatcherFunction::get_context(sElement* e)
{
    return e->get_parent();
}

sElement* sMatcherFunction::locate_countercontext(sElement* context)
{
    if (sElement** recorded = map->find(context))
        return *recorded;
    return counter_root;
}

sElement* sMatcherFunction::do_locate_counterpart(sElement* e, sElement* countercontext)
{
    if (!countercontext)
        return nullptr;
    return countercontext->get_member(0, e->get_type(), 0);
}

sElement* sMatcherFunction::locate_counterpart(sElement* e)
{
    return do_locate_counterpart(e, locate_countercontext(get_context(e)));
}

void sMatcherFunction::process(sElement* e, sElement* c) {}
