/*
 * Hosts the work bar in a view and connects it to the event system: a clicked shortcut becomes a
 * published event, while drops and shortcut-creating events become new shortcuts. A stamp taken at
 * construction ties the view to one document, and both event filtering and the lookup of the
 * stored settings go by it. Loading rebuilds the folders from those settings, and saving replaces
 * them with what the bar holds plus the members it could not show. Drag callbacks pass from the
 * nested drop target to the view and back to its base class.
 */
#include <shell/workbar/LindralBarView.h>

#include <shell/servers/DragDrop.h>
#include <shell/workbar/CBarFolder.h>
#include <shell/workbar/CWorkBar.h>

#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/CoreObject.h>
#include <model/core/DocumentStamper.h>
#include <model/core/RecursiveMetaLinker.h>
#include <model/core/lxEvent.h>
#include <model/core/lxEventFactory.h>
#include <model/core/sElementCopier.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <model/places/Installation.h>
#include <model/status/BrowserControl.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <kesto/TaggedElementReceiver.h>
#include <kesto/TaggedFileReader.h>

#include <QFileInfo>
#include <QResizeEvent>

#include <sstream>

namespace {

// Holds the most recently constructed view without owning it. A newer view overwrites the pointer,
// and a destructor clears it only if it still points to that view, so destroying an older view
// leaves the newer one reachable.
LindralBarView*& latest_view()
{
    static LindralBarView* view = nullptr;
    return view;
}

sElement* metamodel()
{
    return ObjectCore::exists() ? ObjectCore::instance().get_metamodel() : nullptr;
}

// Null when there is no object core or no document is found for the stamp; loading and saving both
// stop there.
sElement* shortcut_bar_settings(const sElement* stamp)
{
    if (!ObjectCore::exists())
        return nullptr;
    OC_Document* record = ObjectCore::instance().find_document_by_stamp(stamp);
    return record ? record->get_settings(types::gct, {types::shortcutbar}) : nullptr;
}

// The copier runs on each member rather than on `from` itself, so the copies land directly under
// `into`. What `into` already holds is not cleared here, which lets saving call this twice on the
// same target.
void copy_members(const sElement& from, sElement* into)
{
    sElementFactory plain;
    sElementCopier copier(into, &plain);
    for (int i = 0; i < from.get_n_members(); ++i)
        from.get_member(i)->apply_and_recurse(copier);
}

} // namespace

// The drop target of the view: the view hears "dropped" only while a drag is over it.
class LindralBarView::DropTarget : public DropEnabler
{
public:
    explicit DropTarget(LindralBarView& view) : view(view) {}

    Qt::DropAction DragEnter(const QMimeData* data) override { return view.OnDragEnter(data); }
    Qt::DropAction DragOver(const QMimeData* data) override { return view.OnDragOver(data); }
    void DragLeave() override { view.OnDragLeave(); }
    bool Drop(const QMimeData* data) override { return view.OnDrop(data); }

    // The view's drag handlers come back through these. The qualified calls bypass the overrides
    // above; calling DragEnter or Drop from the view instead would recurse without end.
    Qt::DropAction base_enter(const QMimeData* data) { return DropEnabler::DragEnter(data); }
    Qt::DropAction base_over(const QMimeData* data) { return DropEnabler::DragOver(data); }
    void base_leave() { DropEnabler::DragLeave(); }
    bool base_drop(const QMimeData* data) { return DropEnabler::Drop(data); }

private:
    LindralBarView& view;
};

LindralBarView::LindralBarView(QWidget* parent) : QWidget(parent)
{
    latest_view() = this;
    subscribe(types::save_all, nullptr);
    subscribe(types::create_shortcut_event, nullptr);
    subscribe(types::create_erp_shortcut_event, nullptr);

    bar = new CWorkBar(this);
    bar->Create(QRect(), this, bar_control_id, CWorkBar::program_flags);
    bar->SetOwner(this);
    // Gives shortcuts that arrive before LoadShortcutBar a folder to go into.
    static_cast<void>(bar->AddFolder(cResString(string_ids::Group).get_text()));

    drop_target = std::make_unique<DropTarget>(*this);
    drop_target->Register(this, DropEnabler::xml);

    // Taken once and not refreshed, so the view stays with the document that was active at this
    // moment.
    stamp = std::make_unique<sElement>();
    DocumentStamper::stamp_with_active(stamp.get());
}

LindralBarView::~LindralBarView()
{
    // Events are cut off first, so that none reaches process during the teardown. The bar loses
    // its owner before it is deleted and so cannot report to a view being destroyed. Deleting it
    // here is compatible with Qt's parent ownership, because a deleted child leaves its parent's
    // list.
    unsubscribeAll();
    removeEventFilter(drop_target.get());
    drop_target.reset();
    bar->SetOwner(nullptr);
    delete bar;
    bar = nullptr;
    if (latest_view() == this)
        latest_view() = nullptr;
}

LindralBarView* LindralBarView::GetInstance()
{
    return latest_view();
}

sEvent* LindralBarView::create_event(const sType& type)
{
    return new lxEvent(type);
}

void LindralBarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (bar)
        bar->setGeometry(0, 0, event->size().width(), event->size().height());
}

// A non-zero answer accepts a rename or move. These need no work here, since saving reads the
// folders and shortcuts from the bar itself.
int LindralBarView::OnWorkBarNotify(int code, WorkBarNotifyRecord* record)
{
    switch (code) {
    case ItemClicked: {
        CBarFolder* folder = bar ? bar->GetCurrentFolder() : nullptr;
        sElement* item = folder && record ? folder->get_member(record->index) : nullptr;
        sElement* target = item ? item->get_member(0) : nullptr;
        if (!target)
            return 0;
        // A copy is published, so the shortcut keeps its target and can be clicked again. The copy
        // is freed on every path out of this case.
        std::unique_ptr<sElement> copy(lxEvent::create_from(target));
        if (!copy)
            return 0;
        if ((copy->is_of_type(types::open_url) || copy->is_of_type(types::view_help_event)) &&
            !browser_usable().get()) {
            ReportBrowserTooOld();
            return 0;
        }
        // The unique_ptr owns the copy, so it must not also remain a member of some parent when it
        // is deleted.
        if (sElement* owner = copy->get_parent())
            static_cast<void>(owner->remove(copy.get()));
        if (auto* event = dynamic_cast<sEvent*>(copy.get()))
            publish(*event);
        return 0;
    }
    case ItemRenamed:
    case FolderRenamed:
    case ItemMoved:
        return 1;
    default:
        return 0;
    }
}

void LindralBarView::process(sEvent& event)
{
    if (!DocumentStamper::same_stamp(&event, stamp.get()))
        return;
    if (event.is_of_type(types::dropped)) {
        // XML takes precedence: when it is not empty the path is ignored, even if no shortcut
        // results from the XML.
        const char* xml = event.get_value(keys::dropped_xml).get_string();
        if (xml && *xml) {
            add_dropped_element(xml);
            return;
        }
        const char* path = event.get_value(keys::dropped_application_shortcut).get_string();
        if (path && *path)
            add_dropped_file(path);
    } else if (event.is_of_type(types::create_erp_shortcut_event)) {
        if (!bar)
            return;
        // A missing id becomes an empty string, as a std::string must not be built from null. The
        // id serves as both argument and label: "4711" gives a shortcut labelled "4711".
        const std::string id = event.get_value(keys::id).get_string() ? event.get_value(keys::id).get_string() : "";
        auto* shortcut = new lxEvent(types::open_erp_shortcut_event);
        set_attribute(shortcut, keys::argument, sValue(id.c_str()));
        set_attribute(shortcut, keys::label, sValue(id.c_str()));
        set_attribute(shortcut, keys::bitmap, sValue("application_shortcut"));
        static_cast<void>(bar->AddItemAndRepaint(bar->GetCurrentFolderIndex(), shortcut));
    } else if (event.is_of_type(types::save_all)) {
        save_into_settings();
    } else if (event.is_of_type(types::create_shortcut_event)) {
        sElement* target = event.get_member(0);
        if (!target || !bar)
            return;
        // AddItem takes ownership, so the target has to leave the event first.
        static_cast<void>(event.remove(target));
        static_cast<void>(bar->AddItem(bar->GetCurrentFolderIndex(), target));
        bar->update();
        publish_event(types::activate_tab, keys::activate_tab_name, sValue("SHORTCUT"));
    }
}

void LindralBarView::add_dropped_element(const char* text)
{
    if (!bar)
        return;
    lxEventFactory factory;
    // The parsed elements live under this local root and serve only to find the object; the
    // shortcut is a new activation event made by that object. Only the first top-level element is
    // considered, and if any step yields null the bar stays unchanged.
    sElement root;
    TaggedElementReceiver receiver(&factory, metamodel(), &root, 1, nullptr);
    TaggedFileReader reader(&receiver);
    std::istringstream in(text);
    static_cast<void>(reader.read(in));
    sElement* first = root.get_member(0);
    if (!first)
        return;
    // The shortcut opens what the element names in this document, as the trees' own shortcuts
    // do; what the dropped text says it runs is not taken.
    const DropResolver& resolve = drop_resolver().get();
    sElement* object = resolve ? resolve(first->get_member(types::context)) : nullptr;
    auto* core = dynamic_cast<CoreObject*>(object);
    auto* activation = core ? dynamic_cast<sElement*>(core->make_activation_event()) : nullptr;
    if (!activation)
        return;
    static_cast<void>(bar->AddItem(bar->GetCurrentFolderIndex(), activation));
    bar->update();
}

void LindralBarView::add_dropped_file(const std::string& path)
{
    if (!bar)
        return;
    auto* shortcut = new lxEvent(types::external_application);
    DocumentStamper::stamp_with_active(shortcut);
    set_attribute(shortcut, keys::argument, sValue(to_unc_path(path).c_str()));
    // Existence is checked on the path as dropped, not on the converted one. An existing
    // "/tools/calc.exe" gets the label "calc.exe"; for a file that is not found no label is set
    // here.
    const QFileInfo file(QString::fromStdString(path));
    if (file.exists())
        set_attribute(shortcut, keys::label, sValue(file.fileName().toStdString().c_str()));
    static_cast<void>(bar->AddItemWithDefaultIcon(bar->GetCurrentFolderIndex(), shortcut));
}

void LindralBarView::save_into_settings()
{
    sElement* settings = shortcut_bar_settings(stamp.get());
    if (!settings)
        return;
    // Clearing first makes the save a replacement; otherwise every save would append the folders
    // again.
    settings->destroy_all();
    if (!bar)
        return;
    set_attribute(settings, keys::small_icon, sValue(bar->IsSmallIcons() ? 1 : 0));
    copy_members(*bar, settings);
    // Held members go after the bar's folders, so one that stood between two folders moves to the
    // end on saving.
    copy_members(held, settings);
}

void LindralBarView::LoadShortcutBar()
{
    if (!bar)
        return;
    // Suppresses repainting while the folders are rebuilt. Every later way out must switch updates
    // on again, as the early return below does.
    bar->setUpdatesEnabled(false);
    bar->RemoveAllFolders();
    // Without this, a second load would add the held members again and the next save would write
    // them twice.
    held.destroy_all();
    sElement* settings = shortcut_bar_settings(stamp.get());
    if (!settings) {
        bar->setUpdatesEnabled(true);
        return;
    }
    RecursiveMetaLinker linker(metamodel());
    settings->apply_and_recurse(linker);
    // Read back from the settings file the size is the text "1" or "0".
    bar->SetSmallIcons(number_of(settings, keys::small_icon) != 0);
    for (int i = 0; i < settings->get_n_members(); ++i) {
        sElement* group = settings->get_member(i);
        // The count is tested before AddFolder, which would otherwise tell the user that the bar
        // is full. With 14 groups the first 12 become folders and the last two get -1.
        const int folder = group->is_of_type(types::group) &&
                                   bar->GetFolderCount() < CWorkBar::max_folders
                               ? bar->AddFolder(text_of(group, keys::label))
                               : -1;
        // Members that are not groups, or do not fit, are copied whole into `held`, so that saving
        // writes them back instead of losing them.
        if (folder < 0) {
            sElementFactory plain;
            sElementCopier copier(&held, &plain);
            group->apply_and_recurse(copier);
            continue;
        }
        for (int j = 0; j < group->get_n_members(); ++j) {
            sElement* shortcut = group->get_member(j);
            if (!shortcut->is_of_type(types::shortcut))
                continue;
            const char* kept = shortcut->get_value(keys::label).get_string();
            const std::string label = kept ? kept : "";
            sElement* target = shortcut->get_member(0);
            if (!target)
                continue;
            DocumentStamper::stamp_with_active(target);
            // AddItem receives only the target, so the shortcut's own label has to travel on it.
            // An empty label leaves the target's own in place.
            if (!label.empty())
                set_attribute(target, keys::label, sValue(label.c_str()));
            // The target is moved, not copied: the settings keep a shortcut without it until the
            // next save. Removing it from the shortcut leaves the group's member indices intact
            // for the loop.
            static_cast<void>(shortcut->remove(target));
            static_cast<void>(bar->AddItem(folder, target));
        }
    }
    // Applies only to settings without members; if there were some but all went to `held`, no
    // default folder is added.
    if (settings->get_n_members() == 0)
        static_cast<void>(bar->AddFolder(cResString(string_ids::Group).get_text()));
    bar->SetSelFolder(0);
    bar->setUpdatesEnabled(true);
}

Qt::DropAction LindralBarView::OnDragEnter(const QMimeData* data)
{
    subscribe(types::dropped, nullptr);
    return static_cast<DropTarget*>(drop_target.get())->base_enter(data);
}

Qt::DropAction LindralBarView::OnDragOver(const QMimeData* data)
{
    OC_Document* active =
        ObjectCore::exists() ? ObjectCore::instance().get_active_document() : nullptr;
    // Drops are refused unless this view's document is the active one. A non-null `active` implies
    // that the object core exists, so the instance call here is reached only when it does.
    if (!stamp || !active || ObjectCore::instance().find_document_by_stamp(stamp.get()) != active)
        return Qt::IgnoreAction;
    return static_cast<DropTarget*>(drop_target.get())->base_over(data);
}

void LindralBarView::OnDragLeave()
{
    unsubscribe(types::dropped, nullptr);
    static_cast<DropTarget*>(drop_target.get())->base_leave();
}

bool LindralBarView::OnDrop(const QMimeData* data)
{
    // The subscription must last until the base drop has run, since process can hear "dropped"
    // only while subscribed. Qt sends no drag-leave after a drop, so it is ended here as well.
    const bool dropped = static_cast<DropTarget*>(drop_target.get())->base_drop(data);
    unsubscribe(types::dropped, nullptr);
    return dropped;
}
