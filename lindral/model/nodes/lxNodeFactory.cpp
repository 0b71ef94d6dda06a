#include <model/nodes/lxNodeFactory.h>

#include <model/nodes/lxNode.h>

sElement* lxNodeFactory::do_create_element(const sType&)
{
    // First match wins: the process-browser nodes ("PXB_node" and its kinds), the ERP nodes
    // ("erp_node" and its kinds) and the user node come before the plain node; until their
    // classes exist every type is made as a plain work-tree node.
    return new lxNode();
}
