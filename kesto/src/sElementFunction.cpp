/*
 * Provides visitors that filter by type or key, and one that runs several visitors on an element
 * in turn, each with its own start() and stop().
 */
#include <kesto/sElementFunction.h>

#include <kesto/sAttribute.h>
#include <kesto/sElement.h>

template <std::size_t N> void sElementSeriesFunction<N>::process(sElement* element)
{
    for (sElementFunction* visitor : visitors)
        element->apply(*visitor);
}

template class sElementSeriesFunction<2>;
template class sElementSeriesFunction<3>;

int sTypedElementFunction::test(sElement* element)
{
    return element->is_of_type(type);
}

int sNamedAttributeFunction::test(sAttribute* attribute)
{
    return attribute->get_key() == key;
}
