#pragma once

#include <panes/Tab.h>

#include <model/core/lxSubscriber.h>

#include <memory>

class lxTree;
class lxTreeCtrl;

// The Work tab: a page holding the document's work tree and the tree control that shows it. On
// "activate_tab" for its own document naming this tab ("activate_tab_name"), it clicks its
// selected item as a left click would.
class TreeTab : public Tab, public lxSubscriber
{
    Q_OBJECT

public:
    explicit TreeTab(const QString& name, QWidget* parent = nullptr);
    ~TreeTab() override;

    lxTree* get_tree() const { return tree.get(); }
    lxTreeCtrl* get_tree_ctrl() const { return tree_ctrl; }

    void process(sEvent& event) override;

private:
    std::unique_ptr<lxTree> tree; // owns the nodes; outlives the control, which leaves it first
    lxTreeCtrl* tree_ctrl;        // Qt child
};
