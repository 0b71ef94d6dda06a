/*
 * Answers "open_user" events of its own document by looking up the event's context in the work
 * tree, then selecting and expanding the node found.
 */
#include <document/userController.h>

#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <document/ObjectCore.h>
#include <model/nodes/cTreeNode.h>
#include <model/nodes/lxTree.h>
#include <model/status/UserNotice.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

userController::userController(lxTree* work_tree) : userController(work_tree, nullptr) {}

userController::userController(lxTree* work_tree, OC_Document* record)
    : lxSubscriber(record), tree(work_tree)
{
    subscribe(types::open_user, nullptr);
}

void userController::process(sEvent& event)
{
    if (!is_same_document(&event) || !event.is_of_type(types::open_user))
        return;
    sElement* context = event.get_member(types::context);
    // A forgotten tree, an event without a context and a path that leads nowhere all give null and
    // end in the same notice.
    cTreeNode* node = tree && context ? tree->find_node_by_path(context) : nullptr;
    if (!node || !node->is_of_type(types::user_node)) {
        notify_user(cResString(string_ids::TreeItemGone).get_text());
        return;
    }
    // Selected even when the node is already expanded.
    tree->select_node(node);
    if (!node->is_expanded())
        static_cast<void>(node->expand());
}
