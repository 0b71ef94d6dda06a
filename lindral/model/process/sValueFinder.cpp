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
    return value.is_nill() || found->get_value(element) == value;
}

sValueFinder::sValueFinder(sElement** result, const sKey& key, const sValue& value, int n)
    : sValueTester(key, value), result(result), n(n)
{
}

sValueFinder::sValueFinder(sElement** result, const sKey& key, const sType& type, int n)
    : sValueTester(key, type), result(result), n(n)
{
}

int sValueFinder::is_done()
{
    return *result != nullptr;
}

int sValueFinder::test(sElement* element)
{
    if (!sValueTester::test(element))
        return 0;
    if (n < 0)
        return 1;
    return matches++ == n;
}

void sValueFinder::process(sElement* element)
{
    *result = element;
}

void sValueFinder::start()
{
    matches = 0;
    *result = nullptr;
}
