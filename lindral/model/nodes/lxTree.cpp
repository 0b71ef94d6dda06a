#include <model/nodes/lxTree.h>

#include <model/nodes/cTreeNodeRegister.h>
#include <model/nodes/lxNode.h>
#include <model/nodes/lxNodeFactory.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/RecursiveMetaLinker.h>
#include <model/core/lxEvent.h>
#include <model/core/sElementCopier.h>

namespace {

class SyncIn : public sElementFunction
{
public:
    void process(sElement* element) override { element->sync_in(); }
};

sType type_named(const sValue& name)
{
    return name.is_empty() ? sType() : sType(name.get_pointer());
}

} // namespace

lxTree::lxTree()
{
    set_factory(&stamped_events);
}

lxTree::~lxTree() = default;

void lxTree::load(sElement* user_node)
{
    if (!user_node)
        return;
    sElement* root = get_root();
    lxNodeFactory factory;
    sElementCopier copier(root, &factory);
    user_node->apply_and_recurse(copier);
    if (sElement* copy = copier.get_built(user_node)) {
        RecursiveMetaLinker linker(nullptr);
        copy->apply_and_recurse(linker);
        if (auto* node = dynamic_cast<cTreeNode*>(copy)) {
            cTreeNodeRegister registrar(true, this);
            node->apply_and_recurse(registrar);
        }
        SyncIn sync;
        copy->apply_and_recurse(sync);
        this->sync(0);
    }
    publish_event(types::synchronize_core_event);
}

cTreeNode* lxTree::find_node_by_path(sElement* chain)
{
    sElement* current = get_root();
    for (sElement* level = chain; current && level; level = level->get_member(0)) {
        if (auto* node = dynamic_cast<lxNode*>(current))
            if (auto* object = dynamic_cast<CoreObject*>(node->get_core_object()))
                object->expand();
        const sType type = type_named(level->get_value(keys::node_type));
        current = current->find_member(keys::id, level->get_value(keys::id), type, 0);
        if (level->get_n_members() == 0)
            return dynamic_cast<cTreeNode*>(current);
    }
    return nullptr;
}
