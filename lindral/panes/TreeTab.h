#pragma once

#include <panes/Tab.h>

#include <model/core/lxEventFactory.h>
#include <model/core/lxSubscriber.h>

#include <memory>

class TabView;
class lxTree;
class lxTreeCtrl;

// The Work tab: a page holding the document's work tree and the tree control that shows it. The
// tree makes its events and those of its nodes through the tab's event factory, so they are
// stamped with the active document. On "activate_tab" for its own document naming this tab
// ("activate_tab_name"), it clicks its selected item as a left click would.
//
// The control is shown and enabled with the page and hidden and disabled with it, so that it
// takes no keyboard input while another tab is shown.
class TreeTab : public Tab, public lxSubscriber
{
    Q_OBJECT

public:
    // Takes the tree (null: a new empty one).
    explicit TreeTab(lxTree* tree, QWidget* parent = nullptr);
    // A tab with a new empty tree; `name` is its caption until it is created.
    explicit TreeTab(const QString& name, QWidget* parent = nullptr);
    // Deletes the tree (its nodes first), then the control.
    ~TreeTab() override;

    // Makes the tab's label (caption, full bitmap file name) and item and adds the item to the
    // pane. Once only; later calls do nothing.
    void create(const QString& bitmap_path, const QString& caption, TabView* view);
    bool is_created() const { return created; }

    lxTree* get_tree() const { return tree.get(); }
    lxTreeCtrl* get_tree_ctrl() const { return tree_ctrl; }

    void show() override;
    void hide() override;
    // Nothing before create.
    void set_window_pos(const QRect& area) override;
    void set_focus() override;

    void process(sEvent& event) override;

private:
    void init();

    std::unique_ptr<lxTree> tree; // owns the nodes; outlives the control, which leaves it first
    lxEventFactory factory;       // the tree's element factory
    lxTreeCtrl* tree_ctrl;        // Qt child
    bool created = false;
};
