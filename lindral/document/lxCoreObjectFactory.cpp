#include <document/lxCoreObjectFactory.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <document/erpFolderObject.h>
#include <document/erpSessionObject.h>
#include <document/pxbApplicationObject.h>
#include <document/pxbFileBasedObject.h>
#include <document/pxbFolderObject.h>
#include <document/pxbHelpObject.h>
#include <document/pxbProcessObject.h>
#include <document/pxbSubApplications.h>
#include <document/pxbUrlObject.h>
#include <document/userObject.h>

namespace {

sElement* create_process_browser_object(const sType& type)
{
    if (type.is_of_type(types::pxb_folder))
        return new pxbFolderObject();
    if (type.is_of_type(types::role))
        return new pxbObject();
    if (type.is_of_type(types::process))
        return new pxbProcessObject();
    if (type.is_of_type(types::general_application))
        return new pxbApplicationObject();
    if (type.is_of_type(types::file_based))
        return new pxbFileBasedObject();
    if (type.is_of_type(types::manual))
        return new pxbAuthorizedObject();
    if (type.is_of_type(types::support_app))
        return new pxbObject();
    if (type.is_of_type(types::help))
        return new pxbHelpObject();
    if (type.is_of_type(types::url) || type.is_of_type(types::process_url))
        return new pxbUrlObject();
    if (type.is_of_type(types::subapplications))
        return new pxbSubApplications();
    if (type.is_of_type(types::subapplication))
        return new pxbAuthorizedObject();
    return new pxbObject();
}

} // namespace

sElement* lxCoreObjectFactory::do_create_element(const sType& type)
{
    // The table, first match wins. The rows of the user, process-browser and ERP families come
    // first, in that order, above the plain row.
    if (type.is_of_type(types::user))
        return new userObject();
    if (type.is_of_type(types::pxb_core_object))
        return create_process_browser_object(type);
    if (type.is_of_type(types::erp_folder))
        return new erpFolderObject();
    if (type.is_of_type(types::erp_session))
        return new erpSessionObject();
    if (type.is_of_type(types::erp_root) || type.is_of_type(types::erp_core_object))
        return new erpObject();
    return new CoreObject();
}
