#include <panes/TreeTab.h>

#include <model/nodes/lxTree.h>
#include <panes/TabView.h>
#include <panes/lxTreeCtrl.h>

#include <model/bus/EventBus.h>
#include <model/bus/Vocabulary.h>

#include <QVBoxLayout>

TreeTab::TreeTab(lxTree* work_tree, QWidget* parent)
    : Tab(QString(), parent), tree(work_tree ? work_tree : new lxTree()),
      tree_ctrl(new lxTreeCtrl(this))
{
    init();
}

TreeTab::TreeTab(const QString& name, QWidget* parent)
    : Tab(name, parent), tree(std::make_unique<lxTree>()), tree_ctrl(new lxTreeCtrl(this))
{
    init();
}

void TreeTab::init()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_ctrl);
    tree_ctrl->setFrameShape(QFrame::StyledPanel); // the client edge
    tree_ctrl->set_tree(tree.get());
    tree->set_factory(&factory);
    subscribe(types::activate_tab, nullptr);
}

TreeTab::~TreeTab()
{
    // The nodes go with the tree, before the control: the control leaves the tree first, and
    // the tree's events need its factory while it dies.
    tree_ctrl->set_tree(nullptr);
    tree.reset();
}

void TreeTab::create(const QString& bitmap_path, const QString& caption, TabView* view)
{
    if (created || !view)
        return;
    created = true;
    // The item binds itself to this tab.
    view->add_tab(new TabItem(this, new TabLabel(caption, bitmap_path)));
}

void TreeTab::show()
{
    Tab::show();
    tree->show(true);
}

void TreeTab::hide()
{
    tree->show(false);
    Tab::hide();
}

void TreeTab::set_window_pos(const QRect& area)
{
    if (created)
        Tab::set_window_pos(area);
}

void TreeTab::set_focus()
{
    tree_ctrl->setFocus();
}

void TreeTab::process(sEvent& event)
{
    if (!event.is_of_type(types::activate_tab) || !is_same_document(&event))
        return;
    if (QString::fromUtf8(event.get_value(keys::activate_tab_name).get_string()) == get_name())
        tree_ctrl->click_selected_item();
}
