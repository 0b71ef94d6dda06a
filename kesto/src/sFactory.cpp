/*
 * Makes a plain sElement on the heap whatever the type, and compares names without regard to case.
 */
#include <kesto/sFactory.h>

#include <kesto/sElement.h>

#include "AsciiCase.h"

bool sFactory::same_rest(const char* name, const char* word)
{
    return kesto_ascii::equal_ignoring_case(name, word);
}

bool sFactory::is_attribute(const char* name)
{
    return name_is(name, "atr");
}

sElement* sFactory::create_element(const sType& type)
{
    return new sElement(type);
}
