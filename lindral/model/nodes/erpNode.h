#pragma once

#include <model/bus/sSubscriber.h>
#include <model/nodes/lxNode.h>

// The work-tree nodes of the ERP menus: folders (menus) and sessions below the ERP root. Their
// children are loaded when they expand; folders and sessions open on a double click and refuse
// the collapse that the double click would bring about.
class erpNode : public lxNode
{
public:
    // The work-tree node's, then "activity_code" := "id".
    void sync_in() override;
    // Loads the object's children and writes them, without the view filter; reports the
    // expansion at once when the object has none.
    bool on_expanding() override;
    bool on_sel_changed(cTreeNode* previous) override;
};

class erpFolderNode : public erpNode
{
public:
    bool on_collapsing() override;
    bool on_left_double_click() override;
    void open() override;
};

class erpSessionNode : public erpNode, public sSubscriber
{
public:
    ~erpSessionNode() override;

    bool on_collapsing() override;
    bool on_left_double_click() override;
    // Starts the session: activation only.
    void open() override;
    bool is_end_node() override { return true; }
    void process(sEvent& event) override {}
};
