/*
 * Answers open_user events of its own document by looking up the tree node that the event's
 * context names, selecting it and expanding it if it is closed.
 */
#include <model/userController.h>

#include <model/ObjectCore.h>
#include <model/Vocabulary.h>
#include <model/cResString.h>
#include <model/sEvent.h>
#include <panes/cTreeNode.h>
#include <panes/lxTree.h>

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
    // A missing tree or context also gives a null node, so it ends in the same message as a failed
    // lookup.
    cTreeNode* node = tree && context ? tree->find_node_by_path(context) : nullptr;
    if (!node || !node->is_of_type(types::user_node)) {
        ObjectCore::notify_user(cResString(1312).get_text());
        return;
    }
    tree->select_node(node);
    if (!node->is_expanded())
        static_cast<void>(node->expand());
}
