#include <model/nodes/userNode.h>

#include <model/nodes/cTreeNodeSyncer.h>

#include <model/core/CoreObject.h>

bool userNode::on_expanding()
{
    auto* object = dynamic_cast<CoreObject*>(core_object);
    if (object)
        object->expand();
    set_changed();
    cTreeNodeSyncer syncer(0);
    apply(syncer);
    const bool result = cTreeNode::on_expanding();
    if (object && object->get_n_members() == 0)
        return cTreeNode::on_expanded();
    return result;
}
