/*
 * Keys the map by node id; the base pass has already ensured a tree.
 */
#include <model/nodes/cTreeNodeNotifier.h>

#include <model/nodes/cTree.h>
#include <model/nodes/cTreeNode.h>

void cTreeNodeNotifier::record(cTreeNode* node)
{
    if (add)
        tree->map_add(node->get_id(), node);
    else
        tree->map_remove(node->get_id());
}
