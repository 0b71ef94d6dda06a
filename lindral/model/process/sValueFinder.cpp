/*
 * The tester checks the type first, then looks up the attribute, then compares the value; the
 * finders only hand their arguments to the ordinal search that uses this tester.
 */
#include <model/process/sValueFinder.h>

#include <kesto/sAttribute.h>
#include <kesto/sElement.h>

sValueTester::sValueTester(const sKey& key, const sValue& value)
    : sTester(sType()), key(key), value(value)
{
}

sValueTester::sValueTester(const sKey& key, const sType& type) : sTester(type), key(key) {}

int sValueTester::test(sElement* element)
{
    if (!sTester::test(element))
        return 0;
    const sAttribute* found = element->find(key, deep);
    if (!found)
        return 0;
    // With a nil value, having the key is enough.
    return value.is_nill() || found->get_value(element) == value;
}

sValueFinder::sValueFinder(sElement** result, const sKey& key, const sValue& value, int n)
    : sOrdinalFinder(result, n, key, value)
{
}

sValueFinder::sValueFinder(sElement** result, const sKey& key, const sType& type, int n)
    : sOrdinalFinder(result, n, key, type)
{
}
