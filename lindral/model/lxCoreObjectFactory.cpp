#include <model/lxCoreObjectFactory.h>

#include <model/CoreObject.h>

sElement* lxCoreObjectFactory::do_create_element(const sType&)
{
    // The table, first match wins. The rows of the user, process-browser and ERP families come
    // first, in that order, above the plain row; until their classes exist every type is made
    // as a plain core object.
    return new CoreObject();
}
