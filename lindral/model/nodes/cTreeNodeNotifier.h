#pragma once

#include <kesto/sElementFunction.h>

class cTree;

// Enters each node it visits in the tree's id map (add) or takes it out (remove); the nodes stay
// registered.
class cTreeNodeNotifier : public sElementFunction
{
public:
    cTreeNodeNotifier(bool add, cTree* tree);

    void process(sElement* element) override;

private:
    bool add;
    cTree* tree; // not owned
};
