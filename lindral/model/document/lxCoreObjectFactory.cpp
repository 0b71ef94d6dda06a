#include <model/document/lxCoreObjectFactory.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/document/erpFolderObject.h>
#include <model/document/erpSessionObject.h>
#include <model/document/userObject.h>

sElement* lxCoreObjectFactory::do_create_element(const sType& type)
{
    // The table, first match wins. The rows of the user, process-browser and ERP families come
    // first, in that order, above the plain row.
    if (type.is_of_type(types::user))
        return new userObject();
    if (type.is_of_type(types::erp_folder))
        return new erpFolderObject();
    if (type.is_of_type(types::erp_session))
        return new erpSessionObject();
    if (type.is_of_type(types::erp_root) || type.is_of_type(types::erp_core_object))
        return new erpObject();
    return new CoreObject();
}
