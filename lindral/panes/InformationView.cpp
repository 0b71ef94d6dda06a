#include <panes/InformationView.h>

#include <shell/PaneHost.h>

#include <panes/HistoryView.h>
#include <panes/Tab.h>
#include <panes/TextView.h>

#include <diagrams/ProcessView.h>

#include <QVBoxLayout>

namespace {

InformationView* instance = nullptr; // not owned; the one pane

// A page that holds one view, filling it.
template <class View> View* add_page(InformationView* pane, const QString& name)
{
    auto* tab = new Tab(name);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new View(tab);
    layout->addWidget(view);
    pane->add_tab(tab);
    return view;
}

} // namespace

InformationView::InformationView(QWidget* parent)
    : TabView(parent), process_view(add_page<ProcessView>(this, QStringLiteral("Process"))),
      text_view(add_page<TextView>(this, QStringLiteral("Information"))),
      history_view(add_page<HistoryView>(this, QStringLiteral("History")))
{
    instance = this;
}

InformationView::~InformationView()
{
    if (instance == this)
        instance = nullptr;
}

InformationView* InformationView::get_instance()
{
    return dynamic_cast<InformationView*>(PaneHost::active_pane(Pane::information, instance));
}
