/*
 * Passes the type on to the tester, the rest to the ordinal finder.
 */
#include <model/nodes/sFinder.h>

sFinder::sFinder(sElement** result, const sType& type, int ordinal)
    : sOrdinalFinder(result, ordinal, type)
{
}
