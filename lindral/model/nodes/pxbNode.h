#pragma once

#include <model/bus/sSubscriber.h>
#include <model/nodes/lxNode.h>

// The work-tree nodes of the process-model browser. For now they behave as work-tree nodes do;
// the browser objects give them their own behaviour.
class pxbNode : public lxNode
{
};

// A node the metamodel declares below another one and fills from its parent's values.
class pxbTempNode : public pxbNode
{
};

class pxbURL : public pxbTempNode
{
};

class pxbHelp : public pxbTempNode
{
};

class pxbProcess : public pxbNode, public sSubscriber
{
public:
    ~pxbProcess() override;
    void process(sEvent& event) override {}

    // Marks the node as the process shown and remembers it as the only child of its document's
    // gct/process_view; with `select` it also becomes the selected node.
    void show_in_process_view(bool select);
};

class pxbApplication : public pxbNode
{
};

class pxbManualActivity : public pxbNode
{
};

class pxbFileBasedActivity : public pxbNode
{
};
