/*
 * Finds matches by number: every find starts again at the look-in node, and only the ordinal
 * carries over from one call to the next. setup() must name a criteria and a look-in node first;
 * until then finds return null and collect nothing.
 */
#include <model/nodes/lxSearchState.h>

#include <model/nodes/lxNode.h>
#include <model/nodes/lxSearchCriteria.h>
#include <model/nodes/sStringFinder.h>

#include <model/bus/Vocabulary.h>

sElement* cSearchState::find_next()
{
    if (!criteria || !look_in)
        return nullptr;
    sElement* result = nullptr;
    cStringFinder finder(key, criteria, &result, ordinal);
    look_in->apply_and_recurse(finder);
    // After a hit on match 3 the ordinal becomes 4; a walk stopped before its hit takes back the
    // number it was after.
    ordinal = finder.was_stopped() && !result ? finder.get_target() : finder.get_counter() + 1;
    return result;
}

void cSearchState::collect_all(sPtrArray<sElement>* found)
{
    if (!criteria || !look_in)
        return;
    cStringCollector collector(key, criteria, found, ordinal);
    collector.collect_below(look_in);
}

sElement* cSearchState::find_next_accepted()
{
    sElement* element = find_next();
    return element && accept(element) ? element : nullptr;
}

bool lxSearchState::setup(const lxSearchCriteria* next)
{
    criteria = next;
    if (!next || !next->look_in)
        return false;
    key = next->by_description ? keys::description : keys::activity_code;
    look_in = next->look_in;
    ordinal = 1;
    return true;
}

lxNode* lxSearchState::next_node()
{
    return dynamic_cast<lxNode*>(find_next_accepted());
}
