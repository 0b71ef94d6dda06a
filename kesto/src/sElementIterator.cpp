/*
 * Collects the children matching a type up front, then steps over that list; next() and prev()
 * stop one place beyond either end.
 */
#include <kesto/sElementIterator.h>

#include <kesto/sElement.h>

sElementIterator::sElementIterator(const sElement& e, sType t)
{
    for (int i = 0; sElement* child = e.get_member(i, t, 0); ++i)
        members.append(child);
}

sElement* sElementIterator::next()
{
    if (position < members.get_count())
        ++position;
    return members.get_at(position);
}

sElement* sElementIterator::prev()
{
    if (position >= 0)
        --position;
    return members.get_at(position);
}
