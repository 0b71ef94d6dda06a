#pragma once

#include <model/nodes/sOrdinalFinder.h>
#include <model/nodes/sTester.h>

// Finds the match of the type with the given number (counted from 0; negative: the first) and
// writes it into the caller's slot, which stays null when there are fewer matches. The walk ends
// once the slot is filled.
class sFinder : public sOrdinalFinder<sTester>
{
public:
    sFinder(sElement** result, const sType& type, int ordinal);
};
