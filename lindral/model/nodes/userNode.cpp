/*
 * Expands the node through expand_with_object, with the view filter off.
 */
#include <model/nodes/userNode.h>

bool userNode::on_expanding()
{
    return expand_with_object(/*filtered=*/false, /*mark_changed=*/true);
}
