#pragma once

#include <kesto/sElementFunction.h>

// Has every work-tree node that is not temporary store its state into its own attributes
// (lxNode::sync_out), so that the work tree can be written with the document's settings.
class lxNodeSynchronizer : public sElementFunction
{
public:
    lxNodeSynchronizer() = default;

    int test(sElement* element) override;
    void process(sElement* element) override;
};
