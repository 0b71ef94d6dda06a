#pragma once

#include <kesto/sElementFunction.h>

class cTree;

// Registers each node it visits with the tree (add) or unregisters it (remove).
class cTreeNodeRegister : public sElementFunction
{
public:
    cTreeNodeRegister(bool add, cTree* tree);

    void process(sElement* element) override;

private:
    bool add;
    cTree* tree; // not owned
};
