/*
 * Type check for element walks; an empty type passes without touching the element.
 */
#include <model/nodes/sTester.h>

#include <kesto/sElement.h>

sTester::sTester(const sType& type) : type(type) {}

int sTester::test(sElement* element)
{
    return !type || element->is_of_type(type);
}
