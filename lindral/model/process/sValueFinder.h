#pragma once

#include <model/nodes/sOrdinalFinder.h>
#include <model/nodes/sTester.h>

#include <kesto/sKey.h>
#include <kesto/sValue.h>

// Passes the elements (of the type, when one is given) that have an attribute of the key, their
// own or one inherited through their fallbacks, and, when a value is given, whose value equals it.
class sValueTester : public sTester
{
public:
    // Any type; a nil value passes every value.
    sValueTester(const sKey& key, const sValue& value);
    // Elements of the type with the key, whatever its value.
    sValueTester(const sKey& key, const sType& type);

    int test(sElement* element) override;

protected:
    sKey key;
    sValue value;
    int deep = 1;
};

// Finds the match with the given number (counted from 0; negative: the first) and writes it into
// the caller's slot, which stays null when there are fewer matches. The walk ends once the slot
// is filled.
class sValueFinder : public sOrdinalFinder<sValueTester>
{
public:
    sValueFinder(sElement** result, const sKey& key, const sValue& value, int n);
    sValueFinder(sElement** result, const sKey& key, const sType& type, int n);
};
