#include <panes/NavigationView.h>

#include <panes/TreeTab.h>

#include <model/core/DocumentCore.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

namespace {

NavigationView* instance = nullptr; // not owned; the one pane

} // namespace

NavigationView::NavigationView(QWidget* parent)
    : TabView(parent), tree_tab(new TreeTab(static_cast<lxTree*>(nullptr)))
{
    tree_tab->create(QString(), QString::fromUtf8(cResString(string_ids::WorkTab).get_text()), this);
    instance = this;
}

NavigationView::~NavigationView()
{
    if (instance == this)
        instance = nullptr;
}

NavigationView* NavigationView::get_instance()
{
    return instance;
}

void NavigationView::attach_document(CLindralDoc* lindral_doc)
{
    DocumentCore* core = document_core().get();
    document = core ? core->find_document(lindral_doc) : nullptr;
    if (core)
        core->attach_tree(tree_tab->get_tree());
    select_tab(0);
}

Tab* NavigationView::get_tree_tab() const
{
    return tree_tab;
}
