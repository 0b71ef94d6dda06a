/*
 * Gives a menu folder its type and puts its details ahead of the base properties.
 */
#include <document/erpFolderObject.h>

#include <model/bus/Vocabulary.h>

erpFolderObject::erpFolderObject()
{
    set_type(types::erp_folder);
}

sElement* erpFolderObject::get_properties()
{
    sElement* element = erpObject::get_properties();
    add_details(element, 1476);
    return element;
}
