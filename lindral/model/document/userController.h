#pragma once

#include <model/core/lxSubscriber.h>

class lxTree;

// Opens the user's node of one document's work tree when an "open_user" event (a shortcut, the
// history) asks for it. Refers to the work tree (not owned).
class userController : public lxSubscriber
{
public:
    explicit userController(lxTree* tree);

    // Selects and expands the user node that the event's context names; a path that no longer
    // leads to a user node is told to the user.
    void process(sEvent& event) override;

private:
    lxTree* tree = nullptr; // not owned
};
