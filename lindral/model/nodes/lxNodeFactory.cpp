/*
 * Turns a node type into a new work-tree node through two levels of tables. The outer table
 * recognises the browser, ERP and user families; for the first two it hands the type on to an
 * inner table that picks the class. A type that no row of the outer table matches still gets a
 * node, the plain lxNode.
 */
#include <model/nodes/lxNodeFactory.h>

#include <model/nodes/erpNode.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/pxbNode.h>
#include <model/nodes/userNode.h>

#include <model/bus/Vocabulary.h>
#include <model/core/FactoryMade.h>

namespace {

sElement* make_browser_node(const sType& type)
{
    static const ClassRow table[] = {
        {types::url_node, make_new<pxbURL>},
        {types::process_url_node, make_new<pxbURL>},
        {types::help_node, make_new<pxbHelp>},
        {types::process_node, make_new<pxbProcess>},
        {types::application_node, make_new<pxbApplication>},
        {types::app_by_support_app_node, make_new<pxbApplication>},
        {types::subapplications_node, make_new<pxbTempNode>},
        {types::support_app_node, make_new<pxbNode>},
        {types::manual_node, make_new<pxbManualActivity>},
        {types::file_based_node, make_new<pxbFileBasedActivity>},
    };
    if (sElement* made = make_by_table(type, table))
        return made;
    // A browser type without a row of its own becomes a pxbNode here and does not fall through to
    // lxNode.
    return new pxbNode();
}

sElement* make_erp_node(const sType& type)
{
    static const ClassRow table[] = {
        {types::erp_folder_node, make_new<erpFolderNode>},
        {types::erp_session_node, make_new<erpSessionNode>},
    };
    if (sElement* made = make_by_table(type, table))
        return made;
    return new erpNode();
}

} // namespace

sElement* lxNodeFactory::do_create_element(const sType& type)
{
    static const ClassRow table[] = {
        {types::PXB_node, make_browser_node},
        {types::erp_node, make_erp_node},
        {types::user_node, make_new<userNode>},
    };
    if (sElement* made = make_by_table(type, table))
        return made;
    return new lxNode();
}
