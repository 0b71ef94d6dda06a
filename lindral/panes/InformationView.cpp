#include <panes/InformationView.h>
#include <panes/MenuFacts.h>

#include <shell/PaneHost.h>

#include <panes/HistoryView.h>
#include <panes/NavigationView.h>
#include <panes/Tab.h>
#include <panes/TextView.h>

#include <shell/servers/DragDrop.h>

#include <diagrams/ProcessView.h>

#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/places/lxPlace.h>
#include <model/text/lxFileName.h>

#include <QVBoxLayout>

namespace {

InformationView* instance = nullptr; // not owned; the last pane made

// The full name of a tab's 16-pixel bitmap in the "bitmap" place.
QString tab_bitmap(const char* name)
{
    lxFileName file(name, "bitmap", 1);
    return QString::fromStdString(lxPlace(file.get_path(), "bitmap").get_path());
}

// A page that holds one view, filling it.
template <class View>
View* add_page(InformationView* pane, const QString& name, const QString& bitmap,
               QPointer<Tab>* page)
{
    auto* tab = new Tab(name, nullptr, bitmap);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new View(tab);
    layout->addWidget(view);
    pane->add_tab(tab);
    *page = tab;
    return view;
}

} // namespace

InformationView::InformationView(QWidget* parent) : TabView(parent)
{
    install_menu_facts();
    subscribe(types::event_explorer, nullptr);
    setObjectName(QStringLiteral("InformationView"));
    process_view = add_page<ProcessView>(this, QStringLiteral("Process"),
                                         tab_bitmap("processview"), &process_page);
    // The view announces its diagram: its page comes to the front, captioned with its name.
    connect(process_view, &ProcessView::caption_changed, this, [this](const QString& caption) {
        if (!process_page)
            return;
        process_page->rename_tab(caption);
        process_page->activate_tab();
    });
    history_view = new HistoryView;
    if (NavigationView::is_browser_control_installed()) {
        // The frame adds its own tab, "Information", to the pane; shown once, so that the
        // browser has its start page at once.
        text_view = new TextView;
        if (text_view->create(QRect(), this, this)) {
            text_page = text_view;
            text_view->show();
        } else {
            delete text_view;
            text_view = nullptr;
        }
    }
    history_view->add_to_pane(this);
    drop_enabler = std::make_unique<DropEnabler>();
    drop_enabler->Register(this, DropEnabler::xml);
    // Every addition selected tab 0: the process page is in front.
    select_tab(0);
    instance = this;
}

InformationView::~InformationView()
{
    drop_enabler.reset();
    unsubscribeAll();
    if (instance == this)
        instance = nullptr;
}

InformationView* InformationView::get_instance()
{
    return dynamic_cast<InformationView*>(PaneHost::active_pane(Pane::information, instance));
}

Tab* InformationView::get_page(Page page) const
{
    switch (page) {
    case Page::process:
        return process_page;
    case Page::information:
        return text_page;
    case Page::history:
        return history_view ? history_view->get_page() : nullptr;
    }
    return nullptr;
}

bool InformationView::select_page(Page page)
{
    Tab* tab = get_page(page);
    if (!tab || !tab->get_tab_item() || tab->get_tab_item()->get_view() != this)
        return false;
    show_tab(tab->get_tab_item());
    return true;
}

void InformationView::OnActivateView(bool activate)
{
    if (!activate)
        return;
    if (Tab* tab = get_current_tab())
        tab->set_focus();
}

void InformationView::process(sEvent& event)
{
    // The command's own type only; the pane does not look at the document stamp.
    if (event.get_type() != types::event_explorer)
        return;
    if (text_page && text_page->get_tab_item())
        show_tab(text_page->get_tab_item());
}
