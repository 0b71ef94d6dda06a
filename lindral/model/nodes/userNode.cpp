#include <model/nodes/userNode.h>

bool userNode::on_expanding()
{
    return expand_unfiltered(true);
}
