/*
 * Stores the state of lxNodes whose temporary_object value is empty; other elements pass through
 * the traversal untouched.
 */
#include <model/nodes/lxNodeSynchronizer.h>

#include <model/nodes/lxNode.h>

#include <model/bus/Vocabulary.h>

int lxNodeSynchronizer::test(sElement* element)
{
    return element->get_value(keys::temporary_object).is_empty();
}

void lxNodeSynchronizer::process(sElement* element)
{
    if (auto* node = dynamic_cast<lxNode*>(element))
        node->sync_out();
}
