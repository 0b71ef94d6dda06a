#include <model/nodes/lxNodeFactory.h>

#include <model/nodes/erpNode.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/pxbNode.h>
#include <model/nodes/userNode.h>

#include <model/bus/Vocabulary.h>

namespace {

sElement* make_browser_node(const sType& type)
{
    if (type.is_of_type(types::url_node) || type.is_of_type(types::process_url_node))
        return new pxbURL();
    if (type.is_of_type(types::help_node))
        return new pxbHelp();
    if (type.is_of_type(types::process_node))
        return new pxbProcess();
    if (type.is_of_type(types::application_node) || type.is_of_type(types::app_by_support_app_node))
        return new pxbApplication();
    if (type.is_of_type(types::subapplications_node))
        return new pxbTempNode();
    if (type.is_of_type(types::support_app_node))
        return new pxbNode();
    if (type.is_of_type(types::manual_node))
        return new pxbManualActivity();
    if (type.is_of_type(types::file_based_node))
        return new pxbFileBasedActivity();
    return new pxbNode();
}

} // namespace

sElement* lxNodeFactory::do_create_element(const sType& type)
{
    if (type.is_of_type(types::PXB_node))
        return make_browser_node(type);
    if (type.is_of_type(types::erp_node)) {
        if (type.is_of_type(types::erp_folder_node))
            return new erpFolderNode();
        if (type.is_of_type(types::erp_session_node))
            return new erpSessionNode();
        return new erpNode();
    }
    if (type.is_of_type(types::user_node))
        return new userNode();
    return new lxNode();
}
