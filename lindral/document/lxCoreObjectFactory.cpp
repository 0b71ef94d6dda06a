/*
 * Turns an object type into a new core object by searching tables that pair types with makers. The
 * process-browser family has its own table behind one row of the main table, so a type of that
 * family is settled there, fallback included, and the ERP rows are not reached for it.
 */
#include <document/lxCoreObjectFactory.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/FactoryMade.h>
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
    // A row for a subtype must stand above the row of its supertype, since the more general row
    // would match as well and win.
    static const ClassRow table[] = {
        {types::pxb_folder, make_new<pxbFolderObject>},
        {types::role, make_new<pxbObject>},
        {types::process, make_new<pxbProcessObject>},
        {types::general_application, make_new<pxbApplicationObject>},
        {types::file_based, make_new<pxbFileBasedObject>},
        {types::manual, make_new<pxbAuthorizedObject>},
        {types::support_app, make_new<pxbObject>},
        {types::help, make_new<pxbHelpObject>},
        {types::url, make_new<pxbUrlObject>},
        {types::process_url, make_new<pxbUrlObject>},
        {types::subapplications, make_new<pxbSubApplications>},
        {types::subapplication, make_new<pxbAuthorizedObject>},
    };
    if (sElement* made = make_by_table(type, table))
        return made;
    // A browser type without a row of its own still gets the browser's basic behaviour instead of
    // falling through to CoreObject.
    return new pxbObject();
}

} // namespace

sElement* lxCoreObjectFactory::do_create_element(const sType& type)
{
    // The table, first match wins. The rows of the user, process-browser and ERP families come
    // first, in that order, above the plain row.
    static const ClassRow table[] = {
        {types::user, make_new<userObject>},
        {types::pxb_core_object, create_process_browser_object},
        {types::erp_folder, make_new<erpFolderObject>},
        {types::erp_session, make_new<erpSessionObject>},
        {types::erp_root, make_new<erpObject>},
        {types::erp_core_object, make_new<erpObject>},
    };
    if (sElement* made = make_by_table(type, table))
        return made;
    // No family matched; the caller still receives an element, never null.
    return new CoreObject();
}
