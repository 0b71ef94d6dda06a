#include <panes/TreeTab.h>

#include <model/nodes/lxTree.h>
#include <panes/lxTreeCtrl.h>

#include <model/bus/EventBus.h>

#include <QVBoxLayout>

namespace {

const sType& activate_tab_type()
{
    static const sType type("activate_tab");
    return type;
}

const sKey& activate_tab_name_key()
{
    static const sKey key("activate_tab_name");
    return key;
}

} // namespace

TreeTab::TreeTab(const QString& name, QWidget* parent)
    : Tab(name, parent), tree(std::make_unique<lxTree>()), tree_ctrl(new lxTreeCtrl(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_ctrl);
    tree_ctrl->set_tree(tree.get());
    subscribe(activate_tab_type(), nullptr);
}

TreeTab::~TreeTab()
{
    // The control goes with the Qt children, after the tree: it must leave the tree now.
    tree_ctrl->set_tree(nullptr);
}

void TreeTab::process(sEvent& event)
{
    if (!event.is_of_type(activate_tab_type()) || !is_same_document(&event))
        return;
    if (QString::fromUtf8(event.get_value(activate_tab_name_key()).get_string()) == get_name())
        tree_ctrl->click_selected_item();
}
