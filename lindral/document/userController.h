#pragma once

#include <model/core/lxSubscriber.h>

class OC_Document;
class lxTree;

// Opens the user's node of one document's work tree when an "open_user" event (a shortcut, the
// history) asks for it. Refers to the work tree (not owned).
class userController : public lxSubscriber
{
public:
    // The work tree has gone: the controller reaches no tree from now on.
    void forget_tree() { tree = nullptr; }
    // For the document active now.
    explicit userController(lxTree* tree);
    // For the record (not owned) that makes it, whichever document is active.
    userController(lxTree* tree, OC_Document* record);

    // Selects and expands the user node that the event's context names; a path that no longer
    // leads to a user node is told to the user.
    void process(sEvent& event) override;

private:
    lxTree* tree = nullptr; // not owned
};
