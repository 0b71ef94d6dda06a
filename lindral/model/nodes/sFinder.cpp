#include <model/nodes/sFinder.h>

sFinder::sFinder(sElement** result, const sType& type, int ordinal)
    : sTester(type), result(result), ordinal(ordinal)
{
}

int sFinder::is_done()
{
    return *result != nullptr;
}

int sFinder::test(sElement* element)
{
    if (!sTester::test(element))
        return 0;
    if (ordinal < 0)
        return 1;
    return matches++ == ordinal;
}

void sFinder::process(sElement* element)
{
    *result = element;
}

void sFinder::start()
{
    matches = 0;
    *result = nullptr;
}
