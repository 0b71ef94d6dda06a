/*
 * Looks one name up in each visited element's field list until a match is held.
 */
#include <document/FieldFinder.h>

#include <model/bus/Vocabulary.h>

#include <kesto/sElement.h>

FieldFinder::FieldFinder(const char* field_name) : field_name(field_name) {}

int FieldFinder::is_done()
{
    return result != nullptr;
}

void FieldFinder::process(sElement* element)
{
    // Overwrites an earlier result, so the walk must stop once is_done() is nonzero.
    if (sElement* fields = element->get_member(types::fields))
        result = fields->get_member(sType(field_name));
}
