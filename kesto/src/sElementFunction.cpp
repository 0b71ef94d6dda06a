#include <kesto/sElementFunction.h>

#include <kesto/sAttribute.h>
#include <kesto/sElement.h>

void sElementDoubleFunction::process(sElement* element)
{
    element->apply(first);
    element->apply(second);
}

void sElementTripleFunction::process(sElement* element)
{
    element->apply(first);
    element->apply(second);
    element->apply(third);
}

int sTypedElementFunction::test(sElement* element)
{
    return element->is_of_type(type);
}

int sNamedAttributeFunction::test(sAttribute* attribute)
{
    return attribute->get_key() == key;
}
