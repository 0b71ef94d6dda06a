#pragma once

#include <model/nodes/cTreeNodeRegister.h>

// Enters each node it visits in the tree's id map (add) or takes it out (remove); the nodes stay
// registered.
class cTreeNodeNotifier : public cTreeNodePass
{
public:
    using cTreeNodePass::cTreeNodePass;

protected:
    void record(cTreeNode* node) override;
};
