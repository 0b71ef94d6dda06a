/*
 * Sets the session's type on construction and answers expand with the present member count,
 * without a request to the back end.
 */
#include <document/erpSessionObject.h>

#include <model/bus/Vocabulary.h>

erpSessionObject::erpSessionObject()
{
    set_type(types::erp_session);
}

int erpSessionObject::expand()
{
    loaded = true;
    return get_n_members();
}

sElement* erpSessionObject::get_properties()
{
    sElement* element = erpObject::get_properties();
    add_details(element, 1475);
    return element;
}
