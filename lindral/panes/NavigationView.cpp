/*
 * Runs a tabbed pane around a document's work tree, with a portal tab beside it when the machine
 * and the document's settings allow one. The constructor makes the tree's tab, registers the pane
 * for drops and subscribes to two event types; attach_document then finds the document's record
 * and binds the tree. add_portal_tab reads the settings of that record, so the pane must be bound
 * first if the tab is to follow its own document. Events arrive in process, which brings a tab to
 * the front or hands a mode on.
 */
#include <panes/NavigationView.h>

#include <shell/PaneHost.h>

#include <panes/TreeTab.h>
#include <panes/ZenlarkTab.h>
#include <panes/lxTreeCtrl.h>

#include <shell/servers/DragDrop.h>

#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/places/LogError.h>
#include <model/places/lxPlace.h>
#include <model/text/lxFileName.h>

#include <model/core/DocumentCore.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <QFocusEvent>

namespace {

NavigationView* instance = nullptr; // not owned; the one pane
// These two flags are shared by the whole program and start false: until both setters have been
// given true, add_portal_tab makes no tab.
bool sitewalker_available = false;
bool browser_control_installed = false;

constexpr int portal_control_id = 24;
constexpr int small_icon = 1;

QString bitmap_path(const char* name)
{
    lxFileName file(name, "bitmap", small_icon);
    return QString::fromStdString(lxPlace(file.get_path(), "bitmap").get_path());
}

} // namespace

NavigationView::NavigationView(QWidget* parent)
    : TabView(parent), tree_tab(new TreeTab(static_cast<lxTree*>(nullptr)))
{
    subscribe(types::start_drag, nullptr);
    subscribe(types::set_active_mode_event, nullptr);
    tree_tab->create(bitmap_path("work"),
                     QString::fromUtf8(cResString(string_ids::WorkTab).get_text()), this);
    drop_enabler = std::make_unique<DropEnabler>();
    drop_enabler->Register(this, DropEnabler::link_item);
    instance = this;
}

NavigationView::~NavigationView()
{
    // Ends the drop registration made for this widget first; left to the member's own destruction,
    // it would outlast the unsubscribing below.
    drop_enabler.reset();
    unsubscribeAll();
    // The pane deletes the portal tab through its item.
    portal_tab = nullptr;
    // With panes A and then B made, deleting A leaves B as the fallback of get_instance; deleting
    // B clears it.
    if (instance == this)
        instance = nullptr;
}

NavigationView* NavigationView::get_instance()
{
    return dynamic_cast<NavigationView*>(PaneHost::active_pane(Pane::navigation, instance));
}

void NavigationView::attach_document(CLindralDoc* lindral_doc)
{
    DocumentCore* core = document_core().get();
    // Without a core the record becomes null, so one found by an earlier call does not linger.
    document = core ? core->find_document(lindral_doc) : nullptr;
    if (core)
        core->attach_tree(tree_tab->get_tree());
    select_tab(0);
}

Tab* NavigationView::get_tree_tab() const
{
    return tree_tab;
}

bool NavigationView::is_sitewalker_available()
{
    return sitewalker_available;
}

void NavigationView::set_sitewalker_available(bool available)
{
    sitewalker_available = available;
}

bool NavigationView::is_browser_control_installed()
{
    return browser_control_installed;
}

void NavigationView::set_browser_control_installed(bool installed)
{
    browser_control_installed = installed;
}

int NavigationView::add_portal_tab()
{
    if (portal_tab || !is_browser_control_installed() || !is_sitewalker_available())
        return 1;
    DocumentCore* core = document_core().get();
    OC_Document* record = core ? get_portal_record() : nullptr;
    // A record implies a core, so core is not tested again. A missing core, record or settings
    // object ends in the same 1 below as a portal that is switched off.
    const sElement* settings =
        record ? core->get_record_settings(record, types::gct, {types::tdn}) : nullptr;
    if (!settings || !bool(settings->get_value(keys::enabled)))
        return 1;
    auto* tab = new ZenlarkTab();
    if (tab->create(bitmap_path("pulllink"),
                    QString::fromUtf8(cResString(string_ids::PullAndLink).get_text()),
                    portal_control_id, 0, this, get_tab_ctrl()) != 0) {
        // portal_tab is still null here, so a later call can try again.
        delete tab;
        return 0;
    }
    // Set before connecting, because connect_portal works on portal_tab and does nothing while it
    // is null.
    portal_tab = tab;
    connect_portal();
    return 1;
}

OC_Document* NavigationView::get_portal_record() const
{
    if (document)
        return document;
    DocumentCore* core = document_core().get();
    return core ? core->get_active_record() : nullptr;
}

void NavigationView::remove_portal_tab()
{
    // The member is cleared first, so that a call reaching the pane during the deletion finds no
    // tab.
    ZenlarkTab* tab = std::exchange(portal_tab, nullptr);
    if (!tab)
        return;
    // The tab is owned through its item, so it gives the item up before it is deleted directly.
    tab->release_tab_item();
    delete tab;
}

void NavigationView::connect_portal()
{
    if (portal_tab)
        portal_tab->connect();
}

void NavigationView::focusInEvent(QFocusEvent* event)
{
    TabView::focusInEvent(event);
    // A hidden Work tab's control is disabled and refuses the focus, which then stays here.
    if (tree_tab && tree_tab->get_tree())
        tree_tab->get_tree_ctrl()->setFocus(event->reason());
}

void NavigationView::process(sEvent& event)
{
    if (!is_same_document(&event))
        return;
    if (event.is_of_type(types::start_drag)) {
        // A key counts as given only when its text is neither null nor empty.
        const auto given = [&event](const sKey& key) {
            const char* text = event.get_value(key).get_string();
            return text && *text;
        };
        // This key is tested first and decides alone: a drag that also carries a process still
        // goes to the portal tab, and without that tab no tab is brought forward.
        if (given(keys::dropped_kvnp)) {
            if (portal_tab && portal_tab->get_tab_item())
                show_tab(portal_tab->get_tab_item());
        } else if (given(keys::dropped_process) || given(keys::dropped_lindraldoc)) {
            if (tree_tab->get_tab_item())
                show_tab(tree_tab->get_tab_item());
        }
    } else if (event.is_of_type(types::set_active_mode_event)) {
        const int mode = int(event.get_value(keys::mode));
        if (portal_tab)
            portal_tab->set_active_mode(mode);
        else
            LogError(24, 0);
    }
}
