#pragma once

#include <kesto/sElementFunction.h>

class cTree;
class cTreeNode;

// A pass that enters each tree node it visits into one of a tree's records (add) or takes it
// out (remove); what is not a tree node is skipped, and a pass without a tree does nothing.
class cTreeNodePass : public sElementFunction
{
public:
    cTreeNodePass(bool add, cTree* tree) : add(add), tree(tree) {}

    void process(sElement* element) override;

protected:
    // Enters the node into the record, or takes it out, as `add` says.
    virtual void record(cTreeNode* node) = 0;

    bool add;
    cTree* tree; // not owned
};

// Registers each node it visits with the tree (add) or unregisters it (remove).
class cTreeNodeRegister : public cTreeNodePass
{
public:
    using cTreeNodePass::cTreeNodePass;

protected:
    void record(cTreeNode* node) override;
};
