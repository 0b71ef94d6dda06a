/*
 * Shows a process diagram in a scrolling widget and turns mouse, menu and command input into
 * actions on the diagram's objects. RebuildPainters takes the diagram from the process document
 * and has a tree of painters built for it; drawing, hit testing, selection and the extent walk
 * that tree. Mouse positions pass through to_logical before a hit test, the inverse of the
 * transform used for painting. Screen, clipboard and printer share DrawPainters after setting
 * their own scale. The zoom percentage and the pair v / w describe the same scale, so a lasting
 * change to one must be carried to the other.
 */
#include <diagrams/ProcessView.h>

#include <diagrams/ModelUnits.h>
#include <diagrams/ProcessPainterFactory.h>
#include <diagrams/ProcessViewAccessible.h>
#include <diagrams/ViewerControl.h>
#include <diagrams/sCanvas.h>
#include <diagrams/sDiagramPainter.h>
#include <diagrams/sHitTester.h>
#include <diagrams/sPainterBuilder.h>

#include <model/core/Attributes.h>
#include <model/core/DocumentStamper.h>
#include <model/nodes/cTree.h>
#include <model/process/ProcessDoc.h>
#include <model/process/lxObject.h>
#include <model/process/sSelectionSetter.h>
#include <model/process/sValueFinder.h>
#include <platform/PopupMenu.h>
#include <platform/PrintDialog.h>
#include <platform/Printing.h>
#include <shell/CLindralMenu.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <shell/CommandIds.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/lxEvent.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

ProcessView* current_view = nullptr; // not owned; cleared by the view when it dies

const QColor paper(255, 255, 217);

// The most pixels the picture of a copy holds (16 MB): a larger diagram is pictured smaller.
constexpr double CopyImagePixels = 4.0 * 1024 * 1024;

// A null model reads as zero, so a painter without a model counts as invisible and unselected.
bool reads_non_zero(const sElement* model, const char* key)
{
    return model && long(model->get_value(sKey(key))) != 0;
}

// Mode 0 off, 1 on, 2 toggle between 0 and 1 only, 3 unchanged.
void apply_mode(sElement* settings, const char* key, int mode)
{
    if (!settings)
        return;
    // A toggle needs a current value of exactly "0" or "1"; with a missing or other value, next
    // stays null and nothing is written.
    const std::string now = text_of(settings, sKey(key));
    const char* next = nullptr;
    if (mode == 0)
        next = "0";
    else if (mode == 1)
        next = "1";
    else if (mode == 2 && (now == "0" || now == "1"))
        next = now == "1" ? "0" : "1";
    if (next)
        set_attribute(settings, sKey(key), sValue(next));
}

// Visits every descendant, parents before their children.
template <class Visit> void visit_descendants(sElement* e, const Visit& visit)
{
    // The start element itself is not visited. The member count is read again on each pass, so a
    // visitor must not add or remove members of the tree it walks.
    for (int i = 0; i < e->get_n_members(); ++i) {
        sElement* member = e->get_member(i);
        visit(member);
        visit_descendants(member, visit);
    }
}

long order_of(const sElement* e)
{
    return e ? long(e->get_value(keys::order)) : 0;
}

// Lower "order" first, the diagram after everything on it.
bool hit_order_less(const sElement* a, const sElement* b, const sElement* diagram)
{
    // When exactly one of the two is the diagram, the other one is less, whatever the order values
    // say. With a null diagram this test only separates null elements from the rest.
    if ((a == diagram) != (b == diagram))
        return b == diagram;
    return order_of(a) < order_of(b);
}

} // namespace

ProcessView::ProcessView(QWidget* parent) : QAbstractScrollArea(parent)
{
    // What a screen reader finds inside, and what it says for it. Naming makes the interface: the
    // factory must be there before.
    ProcessViewAccessible::install();
    setAccessibleName(QStringLiteral("Process view"));
    // The viewport of a scroll area fills itself with Base: both roles are the paper.
    QPalette colours = viewport()->palette();
    colours.setColor(QPalette::Window, paper);
    colours.setColor(QPalette::Base, paper);
    viewport()->setPalette(colours);
    viewport()->setAutoFillBackground(true);
    // The window's font, which its viewport inherits; "Arial" as the program maps it.
    CreateAppFont(view_font, 12, false, false, "Arial");
    setFont(view_font.GetFont());
    // These are the last choice of get_settings, so the view has a header and external code
    // setting even without a document: header shown, external codes hidden.
    own_settings = std::make_unique<sElement>();
    set_attribute(own_settings.get(), keys::header, sValue("1"));
    set_attribute(own_settings.get(), keys::external_code, sValue("0"));
    small_images.Create(16, 16, ImageListMask | ImageListColorDdb, 0, 10);
    large_images.Create(32, 32, ImageListMask | ImageListColorDdb, 0, 10);
}

ProcessView::~ProcessView()
{
    // The control refers to this view; it goes before the view's parts do.
    viewer_control.reset();
    // Another view may have become the current one since, and its pointer must survive this view's
    // end.
    if (current_view == this)
        current_view = nullptr;
}

void ProcessView::set_process_doc(ProcessDoc* doc)
{
    process_doc = doc;
    // The old control goes before a new one is made, so two controls never refer to this view at
    // once. The method itself builds no painters; RebuildPainters does that for the new document.
    viewer_control.reset();
    if (doc)
        viewer_control = std::make_unique<ViewerControl>(doc, this);
}

ProcessView* ProcessView::GetCurrentView()
{
    return current_view;
}

void ProcessView::SetCurrentView(ProcessView* view)
{
    current_view = view;
}

void ProcessView::show_diagram(sElement* shown, CoreObject* of)
{
    // Only the two pointers are stored and a repaint queued. The object given here serves as the
    // fallback in diagram_core_object and takes some commands when there is no process document.
    diagram = shown;
    object = of;
    viewport()->update();
}

bool ProcessView::HasDiagram() const
{
    // Painters built from a container show a diagram, an empty one too (a file that could not
    // be read); a diagram element handed over directly shows one as well.
    return isVisible() && (!no_diagram || diagram);
}

bool ProcessView::CanActualSize() const
{
    return HasDiagram() && zoom != 100;
}

bool ProcessView::CanZoomIn() const
{
    return HasDiagram() && zoom < MaxZoom;
}

bool ProcessView::CanZoomOut() const
{
    return HasDiagram() && zoom > 12;
}

bool ProcessView::HasParentProcess() const
{
    return object && object->has_parent_process();
}

bool ProcessView::HasProperty(const sType& type) const
{
    auto* shown = dynamic_cast<lxDiagram*>(diagram);
    return shown && shown->has_property(type);
}

void ProcessView::OnActualSize()
{
    set_zoom(100);
}

void ProcessView::OnZoomIn()
{
    // The product is cut to a whole percentage and then capped, so the last step may be shorter
    // than the others. Going through set_zoom also ends fit-in-window mode.
    set_zoom(std::min(int(MaxZoom), int(zoom * ZoomStep)));
}

void ProcessView::OnZoomOut()
{
    set_zoom(std::max(int(MinZoom), int(zoom / ZoomStep)));
}

void ProcessView::OnShowParentProcess()
{
    if (object)
        object->show_parent_process();
}

void ProcessView::OnShowProcessHeader()
{
    ApplyHeaderSetting(2);
    // Repaints at once, where the external code toggle only queues an update.
    viewport()->repaint();
}

void ProcessView::OnShowExternalCodes()
{
    ApplyExternalCodeSetting(2);
    viewport()->update();
}

sElement* ProcessView::get_settings() const
{
    // Settings handed to the view win, then those of the viewer control, then the view's own
    // defaults. Reading and writing both go through here, so a toggle changes the same element
    // that is read afterwards.
    if (settings)
        return settings;
    sElement* documents = viewer_control ? viewer_control->get_settings() : nullptr;
    return documents ? documents : own_settings.get();
}

bool ProcessView::IsProcessHeaderShown() const
{
    return text_of(get_settings(), keys::header) == "1";
}

bool ProcessView::IsExternalCodeShown() const
{
    return text_of(get_settings(), keys::external_code) == "1";
}

void ProcessView::ApplyHeaderSetting(int mode)
{
    // The setting is stored first and holds even if there is no header to switch; the code below
    // reads it back through IsProcessHeaderShown.
    apply_mode(get_settings(), "header", mode);
    auto* header = dynamic_cast<lxHeader*>(process_doc ? process_doc->find_header() : nullptr);
    if (!header)
        return;
    // The header switches from what it is told it is, so it ends up as the setting says.
    set_attribute(header, keys::is_visible, sValue(IsProcessHeaderShown() ? "0" : "1"));
    header->toggle_visibility();
}

void ProcessView::ApplyExternalCodeSetting(int mode)
{
    apply_mode(get_settings(), "external.code", mode);
    auto* shown = dynamic_cast<lxObject*>(process_doc ? process_doc->find_diagram() : nullptr);
    // Without a diagram linked to a core object no event is published, but the setting above has
    // already been changed.
    if (!shown || !shown->get_core_object())
        return;
    sPublisher publisher;
    lxEvent event(types::set_external_code);
    set_attribute(&event, keys::is_visible, sValue(IsExternalCodeShown() ? "1" : "0"));
    publisher.publish(event);
}

void ProcessView::OnProperties()
{
    ShowProperties();
}

void ProcessView::OnRoles()
{
    ShowRoles();
}

void ProcessView::OnCreateShortcut()
{
    CreateShortcutOfSelected();
}

lxObject* ProcessView::command_target()
{
    // A click selects everything under it, the diagram too, which comes first in the tree: the
    // clicked symbol is the selected element that comes first in hit order.
    if (process_doc && process_doc->get_container())
        if (sPainter* first = GetFirstSelected())
            if (auto* target = dynamic_cast<lxObject*>(first->get_model()))
                return target;
    return dynamic_cast<lxObject*>(process_doc ? process_doc->get_selected_or_diagram() : nullptr);
}

// A diagram shown without a process document (show_diagram) has no diagram objects to ask: its
// core object takes the commands.
void ProcessView::ShowProperties()
{
    if (lxObject* target = command_target())
        target->show_properties();
    else if (object && !process_doc)
        object->show_properties();
}

void ProcessView::ShowRoles()
{
    if (lxObject* target = command_target())
        target->show_roles();
    else if (object && !process_doc)
        object->show_roles();
}

void ProcessView::PrintHelpText()
{
    if (lxObject* target = command_target())
        target->print_help_text();
}

void ProcessView::OpenSelected()
{
    if (lxObject* target = command_target())
        target->open_from_command();
}

void ProcessView::CreateShortcutOfSelected()
{
    // An object of the document makes its own shortcut. The rest applies only to a diagram shown
    // without a document, where the core object supplies the activation event.
    if (lxObject* target = command_target()) {
        target->create_shortcut();
        return;
    }
    if (process_doc)
        return;
    std::unique_ptr<sAttributes> made(object ? object->make_activation_event() : nullptr);
    // The event can only be passed on as an element. If the cast fails, or nothing was made, the
    // pointer still owns the result and frees it on return.
    if (!dynamic_cast<sElement*>(made.get()))
        return;
    // The cast was checked above, so release can hand the same object to a new owner without a
    // moment in which two pointers own it.
    lxEvent::publish_with_member(*this, types::create_shortcut_event,
                                 std::unique_ptr<sElement>(static_cast<sElement*>(made.release())));
}

CoreObject* ProcessView::diagram_core_object() const
{
    auto* shown = dynamic_cast<lxObject*>(diagram);
    // The link held by the diagram element is preferred; the object given to show_diagram fills in
    // when the diagram has no link or is no lxObject.
    return shown && shown->get_core_object() ? shown->get_core_object() : object;
}

void ProcessView::OnHelp()
{
    open_diagram_property("lx_text");
}

void ProcessView::OnUrl()
{
    open_diagram_property("lx_url");
}

void ProcessView::OnSupportApplication()
{
    open_diagram_property("lx_support_app");
}

bool ProcessView::CanHelp() const
{
    return HasDiagram() && HasProperty(types::lx_text);
}

bool ProcessView::CanUrl() const
{
    return HasDiagram() && HasProperty(types::lx_url);
}

bool ProcessView::CanSupportApplication() const
{
    return HasDiagram() && HasProperty(types::lx_support_app);
}

void ProcessView::open_diagram_property(const char* type)
{
    // Does nothing when the shown element is not an lxDiagram; HasProperty applies the same cast,
    // so the matching command is disabled then.
    if (auto* shown = dynamic_cast<lxDiagram*>(diagram))
        shown->open_property(sType(type));
}

void ProcessView::activate_child(int index, const char* type)
{
    CoreObject* core = diagram_core_object();
    auto* child =
        dynamic_cast<CoreObject*>(core ? core->get_member(index, sType(type), 0) : nullptr);
    if (child)
        child->activate();
}

bool ProcessView::OnCommand(int id)
{
    // True means the id belongs to this view, not that something happened: a handler without a
    // target returns quietly. Enabled states are not checked here; GetCommandState reports them.
    // An id added here needs a case there too.
    switch (id) {
    case command_id::OpenTreeItem:
        OpenSelected();
        return true;
    case command_id::Properties:
        ShowProperties();
        return true;
    case command_id::Roles:
        ShowRoles();
        return true;
    case command_id::PrintTreeItem:
        PrintHelpText();
        return true;
    case command_id::CreateShortcut:
        CreateShortcutOfSelected();
        return true;
    case command_id::ShowParentProcess:
        OnShowParentProcess();
        return true;
    case command_id::ObjectHelp:
        OnHelp();
        return true;
    case command_id::ObjectUrl:
    case command_id::FirstUrl:
        OnUrl();
        return true;
    case command_id::ObjectSupportApp:
    case command_id::FirstSupportApp:
        OnSupportApplication();
        return true;
    case command_id::SecondUrl:
        activate_child(0, "url");
        return true;
    case command_id::SecondSupportApp:
        activate_child(1, "support_app");
        return true;
    case command_id::FilePrint:
        PrintProcess();
        return true;
    case command_id::ZoomIn:
        OnZoomIn();
        return true;
    case command_id::ZoomOut:
        OnZoomOut();
        return true;
    case command_id::ActualSize:
        OnActualSize();
        return true;
    case command_id::FitInWindow:
        OnFitInWindow();
        return true;
    case command_id::ProcessHeaderToggle:
        OnShowProcessHeader();
        return true;
    case command_id::ShowExternalCodes:
        OnShowExternalCodes();
        return true;
    default:
        return false;
    }
}

std::optional<ProcessView::CommandState> ProcessView::GetCommandState(int id) const
{
    // Visibility is part of this, so a hidden view disables its commands even while it still holds
    // a diagram.
    const bool shown = HasDiagram();
    CommandState state;
    switch (id) {
    case command_id::OpenTreeItem:
    case command_id::Properties:
    case command_id::Roles:
    case command_id::PrintTreeItem:
    case command_id::CreateShortcut:
    case command_id::FilePrint:
    case command_id::SecondUrl:
    case command_id::SecondSupportApp:
        // Only a shown diagram is required; whether a target exists turns out when the command
        // runs.
        state.enabled = shown;
        break;
    case command_id::ShowParentProcess:
        state.enabled = shown && HasParentProcess();
        break;
    case command_id::ObjectHelp:
        state.enabled = CanHelp();
        break;
    case command_id::ObjectUrl:
    case command_id::FirstUrl:
        state.enabled = CanUrl();
        break;
    case command_id::ObjectSupportApp:
    case command_id::FirstSupportApp:
        state.enabled = CanSupportApplication();
        break;
    case command_id::ZoomIn:
        state.enabled = CanZoomIn();
        break;
    case command_id::ZoomOut:
        state.enabled = CanZoomOut();
        break;
    case command_id::ActualSize:
        state.enabled = CanActualSize();
        break;
    case command_id::FitInWindow:
        state.enabled = CanFitInWindow();
        break;
    case command_id::ProcessHeaderToggle:
        state.enabled = shown;
        state.checked = IsProcessHeaderShown();
        break;
    case command_id::ShowExternalCodes:
        state.enabled = shown;
        state.checked = IsExternalCodeShown();
        break;
    default:
        // No value tells the caller that the id is not one of this view's, which differs from a
        // known but disabled command.
        return std::nullopt;
    }
    return state;
}

bool ProcessView::IsPaneShown() const
{
    // A test supplied from outside replaces the default, which asks the top-level window and not
    // this widget.
    return pane_test ? pane_test() : window()->isVisible();
}

sElement* ProcessView::diagram_element() const
{
    // The document's answer comes first. Painters built straight from a container have no
    // document, so their diagram is found through the diagram painter's model.
    if (sElement* found = process_doc ? process_doc->find_diagram() : nullptr)
        return found;
    sElement* model = nullptr;
    if (painter_root)
        visit_descendants(painter_root.get(), [&](sElement* e) {
            // The walk cannot stop early, so the check on model keeps the first diagram painter
            // found and ignores later ones.
            if (!model && dynamic_cast<const sDiagramPainter*>(e))
                model = static_cast<const sDiagramPainter*>(e)->get_model();
        });
    return model;
}

int ProcessView::HitTestAll(sPtrArray<sElement>& list, int x, int y)
{
    // The list may already hold elements. They are sorted together with the new hits, but the
    // return value counts only the new ones: 2 before and 5 after gives 3.
    const int before = list.get_count();
    if (painter_root) {
        sHitTester tester(&list, x, y);
        painter_root->recurse(tester);
    }
    // Equal orders keep the tree's order, so the same click always finds the same element; the
    // diagram lies under everything drawn on it.
    std::vector<sElement*> sorted;
    for (int i = 0; i < list.get_count(); ++i)
        sorted.push_back(list.get_at(i));
    const sElement* shown = diagram_element();
    std::stable_sort(sorted.begin(), sorted.end(), [shown](const sElement* a, const sElement* b) {
        return hit_order_less(a, b, shown);
    });
    list.empty();
    for (sElement* e : sorted)
        list.append(e);
    return list.get_count() - before;
}

sElement* ProcessView::HitTest(int x, int y)
{
    sPtrArray<sElement> hits;
    HitTestAll(hits, x, y);
    // A point that hits nothing falls back to the diagram, so the result is null only if there is
    // no diagram either.
    return hits.get_count() > 0 ? hits.get_at(0) : diagram_element();
}

void ProcessView::SetSelection(const sPtrArray<sElement>& selection)
{
    if (!painter_root)
        return;
    // The invalidator walks the painters before the new selection is applied below, while the
    // models still carry the previous marks. Keep this order.
    sProcessViewInvalidator invalidator(&selection, this);
    painter_root->recurse(invalidator);
    if (process_doc && process_doc->get_container()) {
        process_doc->apply_selection(selection);
    } else if (shown_container) {
        // Painters built from a container handed over directly: mark it the same way.
        sSelectionSetter setter(&selection);
        shown_container->recurse(setter);
    }
}

sPainter* ProcessView::GetFirstSelected()
{
    if (!painter_root)
        return nullptr;
    sPtrArray<sPainter> selected;
    sSelectionGetter getter(&selected);
    painter_root->recurse(getter);
    // Sorted as hits are: the diagram, selected with every click on it, comes after its symbols.
    const sElement* shown = diagram_element();
    sPainter* first = nullptr;
    for (int i = 0; i < selected.get_count(); ++i) {
        sPainter* p = selected.get_at(i);
        // The comparison is strict, so among equal orders the painter met first in the tree stays,
        // which matches the stable sort in HitTestAll.
        if (!first || hit_order_less(p->get_model(), first->get_model(), shown))
            first = p;
    }
    return first;
}

QTransform ProcessView::device_transform() const
{
    QTransform t;
    // Qt applies the last call to a point first: header offset, then scale, then scrolling. With v
    // / w = 50 / 100, no header offset and the bar at 30, logical x 200 maps to 200 * 0.5 - 30 =
    // 70. paintEvent must set up its painter in the same order, or clicks would miss what is
    // drawn.
    const QPoint origin = scroll_origin();
    t.translate(origin.x(), origin.y());
    t.scale(double(v) / w, double(v) / w);
    t.translate(header_offset.x(), header_offset.y());
    return t;
}

QPoint ProcessView::to_logical(QPoint device) const
{
    const QPointF logical = device_transform().inverted().map(QPointF(device));
    // Floor rounds towards the lower coordinate on both sides of zero. At 200 percent a device x
    // of -1 gives -0.5 and becomes -1; a plain cast would make it 0, inside the diagram.
    return QPoint(int(std::floor(logical.x())), int(std::floor(logical.y())));
}

void ProcessView::InvalidateLogical(const QRect& logical)
{
    // An empty rectangle asks for the whole viewport, not for nothing.
    if (logical.isEmpty()) {
        viewport()->update();
        return;
    }
    // The mapped rectangle can end between pixels; toAlignedRect grows it to whole ones so that no
    // edge is left stale.
    viewport()->update(device_transform().mapRect(QRectF(logical)).toAlignedRect());
}

void ProcessView::OnLeftClick(int x, int y)
{
    if (painter_root) {
        sPtrArray<sElement> hits;
        HitTestAll(hits, x, y);
        // The selection is set before the element is told of the click, so its handler already
        // finds the new selection. A click that hits nothing passes an empty list.
        SetSelection(hits);
    }
    if (auto* element = dynamic_cast<lxObject*>(HitTest(x, y)))
        element->click();
}

void ProcessView::OnDoubleClickAt(int x, int y)
{
    sElement* element = HitTest(x, y);
    auto* object_hit = dynamic_cast<lxObject*>(element);
    // The diagram lies under every point and is the fallback of HitTest, so a double click on bare
    // paper must not count as one on an object.
    if (object_hit && element != diagram_element())
        object_hit->double_click();
}

void ProcessView::OnContextMenuAt(int x, int y, int sx, int sy)
{
    sElement* element = nullptr;
    QPoint position(sx, sy);
    // The pair -1, -1 marks a menu asked for by keyboard. The place then comes from the selection,
    // and without a selected painter that has a region no menu opens.
    if (sx == -1 && sy == -1) {
        sPainter* first = GetFirstSelected();
        if (!first || !first->get_region())
            return;
        const QPoint centre = first->get_region()->boundingRect().center();
        element = HitTest(centre.x(), centre.y());
        // The centre is logical, while ShowContextMenu expects viewport coordinates, so it is
        // mapped as painting would map it.
        position = device_transform().map(centre);
    } else {
        element = HitTest(x, y);
        // A right click selects only the topmost element, unlike a left click, which selects
        // everything hit. Commands chosen from the menu then act on the element the menu was
        // opened for.
        if (dynamic_cast<lxObject*>(element)) {
            sPtrArray<sElement> alone;
            alone.append(element);
            SetSelection(alone);
        }
    }
    auto* object_hit = dynamic_cast<lxObject*>(element);
    if (!object_hit)
        return;
    // An object without a core object gets a second chance: its parent's core object is expanded,
    // then the link is tried again. The results are ignored because the link is read afresh below.
    if (!object_hit->get_core_object()) {
        auto* parent = dynamic_cast<lxObject*>(object_hit->get_parent());
        if (parent && parent->get_core_object()) {
            static_cast<void>(parent->get_core_object()->expand());
            static_cast<void>(object_hit->link_core_object(nullptr));
        }
    }
    CoreObject* core = object_hit->get_core_object();
    if (core && text_of(object_hit, keys::bitmap) != "trigger")
        ShowContextMenu(position, core);
}

void ProcessView::ShowContextMenu(QPoint point, CoreObject* core_object)
{
    PopupMenu menu;
    // Nothing is shown if no menu could be loaded for the object.
    if (!CLindralMenu::load_for_element(core_object, CLindralMenu::diagram_context, menu))
        return;
    const QPoint screen = viewport()->mapToGlobal(point);
    // A result of 0 means nothing was chosen. Other ids run through OnCommand, the same path as
    // commands from elsewhere.
    if (const int chosen = menu.TrackPopupMenu(screen.x(), screen.y()))
        static_cast<void>(OnCommand(chosen));
}

void ProcessView::StartDrag(int x, int y)
{
    auto* element = dynamic_cast<lxObject*>(HitTest(x, y));
    CoreObject* core = element ? element->get_core_object() : nullptr;
    // The null test must stay first: it also covers a missing element, which the later tests read
    // from.
    if (!core || long(element->get_value(keys::is_authorized)) == 0 ||
        text_of(element, keys::bitmap) == "trigger")
        return;
    std::unique_ptr<sAttributes> made(core->make_activation_event());
    auto* activation = dynamic_cast<sElement*>(made.get());
    if (!activation)
        return;
    // Made as the element makes its events; the shell's drag enabler starts the drag from it.
    std::unique_ptr<sEvent> drag(
        cTree::make_event(lxObject::get_event_factory(), types::drag_xml_event));
    // A stamp that the factory has already set is kept; only an empty one is filled from the
    // active document.
    if (drag->get_value(keys::stamp).is_empty())
        DocumentStamper::stamp_with_active(drag.get());
    // On 0 the drag event has taken the activation element, so the local pointer gives it up;
    // otherwise both would free it. On another result the local pointer still frees it, and the
    // drag is published without it.
    if (drag->insert(activation) == 0)
        static_cast<void>(made.release());
    publish(*drag);
}

void ProcessView::mousePressEvent(QMouseEvent* event)
{
    if (no_diagram)
        return;
    // Hit tests need the logical point, but the menu opens at the device point, so the right
    // button passes both.
    const QPoint at = to_logical(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        OnLeftClick(at.x(), at.y());
        left_button_down = true;
    } else if (event->button() == Qt::RightButton) {
        const QPoint client = event->position().toPoint();
        OnContextMenuAt(at.x(), at.y(), client.x(), client.y());
    }
}

void ProcessView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        left_button_down = false;
}

void ProcessView::mouseMoveEvent(QMouseEvent* event)
{
    if (!left_button_down || no_diagram)
        return;
    // One press starts at most one drag.
    left_button_down = false;
    const QPoint at = to_logical(event->position().toPoint());
    StartDrag(at.x(), at.y());
}

void ProcessView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (no_diagram || event->button() != Qt::LeftButton)
        return;
    // The double click is handled in logical units, like the press; it leaves the drag flag alone.
    const QPoint at = to_logical(event->position().toPoint());
    OnDoubleClickAt(at.x(), at.y());
}

void ProcessView::contextMenuEvent(QContextMenuEvent* event)
{
    // The right button has already handled a menu asked for by the mouse.
    if (event->reason() != QContextMenuEvent::Keyboard || no_diagram)
        return;
    const QPoint at = to_logical(event->pos());
    OnContextMenuAt(at.x(), at.y(), -1, -1);
}

void ProcessView::set_zoom(int percent)
{
    zoom = percent;
    // Choosing a percentage ends fit-in-window mode, otherwise RefreshDiagram would replace it
    // with the fitted scale.
    fit_in_window = false;
    ApplyZoom();
}

void ProcessView::ApplyZoom()
{
    // The scale is v / w, and the larger of the two is 100: 50 percent gives 50 / 100, 200 percent
    // gives 100 / 50. Whole numbers make some scales approximate: 150 percent gives w = 66, a
    // scale of about 1.515.
    if (zoom <= 100) {
        w = 100;
        v = zoom;
    } else {
        w = std::max(1, 10000 / zoom);
        v = 100;
    }
    UpdateScrollSizes();
    viewport()->update();
}

void ProcessView::ZoomFromScale()
{
    // The inverse of ApplyZoom, used after FitTo has chosen v and w: 100 / 50 gives 10000 / 50 =
    // 200, and 40 / 100 gives 40. FitTo keeps w at 1 or more, which this division relies on.
    zoom = w <= v ? 10000 / w : v;
}

bool ProcessView::UpdateScrollSizes()
{
    if (!process_doc && !painter_root) {
        scroll_size = QSize(0, 0);
    } else {
        // Wide: a header's announced width reaches the extent unbounded by the regions.
        const long long cx = 1LL * extent.width() * zoom / 100;
        const long long cy = 1LL * extent.height() * zoom / 100;
        // A negative extent is refused before the bars are touched; paintEvent then leaves only
        // the paper, and PrintTo draws nothing.
        if (cx < 0 || cy < 0)
            return false;
        scroll_size =
            QSize(int(std::min<long long>(cx, INT_MAX)), int(std::min<long long>(cy, INT_MAX)));
    }
    const QSize page = viewport()->size();
    // The range is what does not fit: content 600 wide in a page of 400 scrolls from 0 to 200, and
    // smaller content gets no range. The steps stay at least 1 even for a tiny viewport.
    horizontalScrollBar()->setRange(0, std::max(0, scroll_size.width() - page.width()));
    horizontalScrollBar()->setPageStep(std::max(1, page.width()));
    horizontalScrollBar()->setSingleStep(std::max(1, page.width() / 10));
    verticalScrollBar()->setRange(0, std::max(0, scroll_size.height() - page.height()));
    verticalScrollBar()->setPageStep(std::max(1, page.height()));
    verticalScrollBar()->setSingleStep(std::max(1, page.height() / 10));
    return true;
}

QPoint ProcessView::scroll_origin() const
{
    return QPoint(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

void ProcessView::PrepareScale(QPainter& dc) const
{
    // The header offset moves the origin in logical units, so it scales with the diagram.
    dc.scale(double(v) / w, double(v) / w);
    dc.translate(header_offset.x(), header_offset.y());
}

void ProcessView::RebuildPainters()
{
    if (process_doc) {
        // Dimming and authorization are applied to the document's elements before the painters are
        // built from them.
        process_doc->apply_dimming();
        process_doc->apply_authorization();
    }
    sElement* shown = process_doc ? process_doc->find_diagram() : nullptr;
    auto* linked = dynamic_cast<lxObject*>(shown);
    // The diagram and its core object are set first, so the view no longer points at the previous
    // ones while the new painters are built.
    show_diagram(shown, linked ? linked->get_core_object() : nullptr);
    RebuildPaintersFrom(process_doc ? process_doc->get_container() : nullptr);
}

void ProcessView::RebuildPaintersFrom(sElement* container)
{
    // Replacing the root destroys the former painters; pointers to them, such as a result of
    // GetFirstSelected, must not be kept across a rebuild.
    painter_root = std::make_unique<sElement>();
    SetCurrentView(this);
    model_units::start_diagram();
    no_diagram = container == nullptr;
    // SetSelection walks this container later, so it must stay alive until the next rebuild.
    shown_container = container;
    // A press made on the former diagram must not start a drag on the new one.
    left_button_down = false;
    if (container) {
        ProcessPainterFactory factory;
        sPainterBuilder builder(painter_root.get(), &factory);
        container->recurse(builder);
    }
    // The extent must come first, since the scroll sizes are calculated from it. With a null
    // container the root is empty and the extent is 100 by 100.
    ComputeExtent();
    UpdateScrollSizes();
    viewport()->update();
}

QSize ProcessView::ComputeExtent()
{
    if (!painter_root) {
        extent = QSize(0, 0);
        return extent;
    }
    // The diagram painter's region is the client area, not part of what the diagram covers.
    // Only the bounding box of the union counts: the boxes are united, which stays linear.
    QRect box;
    visit_descendants(painter_root.get(), [&](sElement* e) {
        const auto* symbol = dynamic_cast<const sSymbolPainter*>(e);
        if (!symbol || dynamic_cast<const sDiagramPainter*>(e) || !symbol->get_region() ||
            symbol->get_region()->isEmpty())
            return;
        box |= symbol->get_region()->boundingRect();
    });
    const int right = box.isEmpty() ? 0 : box.x() + box.width();
    const int bottom = box.isEmpty() ? 0 : box.y() + box.height();
    // Leaves a margin of 100 logical units. A box at x 20, 300 wide, ends at 320, not beyond 400,
    // so the extent is 400. At x 150 it ends at 450, beyond 400, so the extent is 550.
    extent = QSize(right > box.width() + 100 ? right + 100 : box.width() + 100,
                   bottom > box.height() + 100 ? bottom + 100 : box.height() + 100);
    return extent;
}

QString ProcessView::diagram_caption() const
{
    // The process is named by the first business process diagram that has a description; one
    // that only inherits it names nothing. An empty name would leave the tab blank.
    sElement* container = no_diagram || !process_doc ? nullptr : process_doc->get_container();
    sElement* named = nullptr;
    if (container) {
        sValueFinder finder(&named, keys::description, types::business_process_diagram, -1);
        container->recurse(finder);
    }
    const char* description = named && named->has_value(keys::description, 0)
                                  ? static_cast<const char*>(named->get_value(keys::description))
                                  : nullptr;
    return description && *description ? QString::fromUtf8(description) : QStringLiteral("Process");
}

void ProcessView::RefreshDiagram()
{
    viewport()->update();
    emit caption_changed(diagram_caption());
    // The diagram may have changed size, so a fitted view is fitted again. The queued paint then
    // sets the scroll sizes for the new zoom.
    if (fit_in_window) {
        FitToClient();
        ZoomFromScale();
    }
    if (parentWidget())
        parentWidget()->update();
}

void ProcessView::FitTo(int width, int height)
{
    // Measured afresh instead of relying on the last extent. With nothing to fit or no room, v and
    // w keep their values.
    const QSize size = ComputeExtent();
    if (size.width() == 0 || size.height() == 0 || width <= 0 || height <= 0)
        return;
    // The side that overflows most decides, so the whole diagram fits.
    const double ratio = std::max(double(size.width()) / width, double(size.height()) / height);
    // Below this the diagram would be enlarged more than a hundredfold, and the present scale is
    // kept.
    if (ratio < 0.01)
        return;
    // A 2000 by 1000 diagram in 1000 by 800 has ratios 2 and 1.25; 2 decides, giving v / w = 50 /
    // 100. A 400 by 300 one in 800 by 600 has ratio 0.5, giving 100 / 50.
    if (ratio > 1) {
        w = 100;
        v = std::max(1, int(100 / ratio));
    } else {
        w = std::max(1, int(100 * ratio));
        v = 100;
    }
}

void ProcessView::FitToClient()
{
    FitTo(viewport()->width(), viewport()->height());
    UpdateScrollSizes();
    viewport()->update();
}

void ProcessView::OnFitInWindow()
{
    if (fit_in_window)
        return;
    fit_in_window = true;
    FitToClient();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    // FitToClient sized the bars with the former zoom, because it changes only v and w. The
    // percentage is derived here, and the bars are then sized again to match.
    ZoomFromScale();
    UpdateScrollSizes();
}

void ProcessView::DrawPainters(QPainter& dc, bool whole) const
{
    if (!painter_root)
        return;
    std::unique_ptr<sCanvas> canvas(whole ? new sCanvas(&dc, sCanvas::WholeArea{})
                                          : new sCanvas(&dc));
    // Parents are drawn before their children, which therefore lie on top. An invisible element is
    // skipped alone; its descendants are still visited and decide for themselves.
    visit_descendants(painter_root.get(), [&](sElement* e) {
        auto* painter = dynamic_cast<sPainter*>(e);
        if (!painter || !reads_non_zero(painter->get_model(), "is_visible"))
            return;
        painter->draw(*canvas);
        // The selection is drawn right after its painter, so elements later in the tree can cover
        // it.
        if (reads_non_zero(painter->get_model(), "is_selected"))
            painter->draw_selection(*canvas);
    });
}

void ProcessView::paintEvent(QPaintEvent* event)
{
    QPainter dc(viewport());
    // The paper, also where nothing is drawn.
    dc.fillRect(event->rect(), paper);
    // Must run before the scroll origin is read, because a smaller range can move the bars'
    // values.
    if (!UpdateScrollSizes())
        return;
    dc.translate(scroll_origin());
    PrepareScale(dc);
    painting = true;
    DrawPainters(dc, false);
    painting = false;
}

void ProcessView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollSizes();
}

void ProcessView::scrollContentsBy(int, int)
{
    // The viewport is redrawn as a whole instead of having its pixels moved.
    viewport()->update();
}

void ProcessView::DrawIntoContext(QPainter& dc)
{
    UpdateScrollSizes();
    // No scroll offset is applied, so the output starts at the diagram's origin wherever the view
    // is scrolled.
    PrepareScale(dc);
    DrawPainters(dc, true);
}

void ProcessView::OnEditCopy()
{
    const QSize size = scroll_size.isValid() && !scroll_size.isEmpty() ? scroll_size : QSize(1, 1);
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    // The painter ends before the picture device is destroyed, and both are gone before the buffer
    // is read below. Without a device the SVG data stays empty, and the image is still copied.
    if (std::unique_ptr<QPaintDevice> picture = MakeSvgPicture(&svg, size)) {
        QPainter dc(picture.get());
        DrawIntoContext(dc);
    }
    // The picture is the diagram at the view's scale, unless that is too large to hold: then
    // the whole diagram, smaller.
    const double pixels = double(size.width()) * size.height();
    // The root is taken because both sides shrink: 8192 by 2048 is four times the limit, so the
    // factor is 0.5 and the image 4096 by 1024.
    const double shrink = pixels > CopyImagePixels ? std::sqrt(CopyImagePixels / pixels) : 1.0;
    QImage image(std::max(1, int(size.width() * shrink)), std::max(1, int(size.height() * shrink)),
                 QImage::Format_RGB32);
    image.fill(paper);
    {
        QPainter dc(&image);
        // Set before DrawIntoContext, whose own scale multiplies with it.
        dc.scale(shrink, shrink);
        DrawIntoContext(dc);
    }
    auto* data = new QMimeData;
    data->setData("image/svg+xml", svg.data());
    data->setImageData(image);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void ProcessView::PrintProcess()
{
    Printer printer;
    if (!printer)
        return;
    Printing()->set_page_range(&printer.get(), 1, 1);
    if (!PromptPrinter(printer.get(), this))
        return;
    PrintTo(printer.get());
}

void ProcessView::PrintTo(QPrinter& printer)
{
    // FitTo overwrites v and w for the page. They are put back below so that the screen keeps its
    // scale; the zoom percentage is not touched meanwhile.
    const int saved_w = w;
    const int saved_v = v;
    const QPoint saved_offset = header_offset;
    {
        // The inner block ends the painter, and with it the drawing on the page, before the view's
        // values return.
        QPainter dc(Printing()->printer_device(&printer));
        if (dc.isActive() && UpdateScrollSizes()) {
            const QRect page = Printing()->page_rect(&printer);
            FitTo(page.width(), page.height());
            PrepareScale(dc);
            DrawPainters(dc, true);
        }
    }
    w = saved_w;
    v = saved_v;
    header_offset = saved_offset;
}

void ProcessView::PrintPreview(const std::function<void(bool)>& previewing)
{
    Printer printer;
    if (!printer)
        return;
    Printing()->set_page_range(&printer.get(), 1, 1);
    if (previewing)
        previewing(true);
    // The preview draws through PrintTo, which restores the view's scale after each call, so it
    // may ask for the page repeatedly.
    Printing()->show_print_preview(&printer.get(), this,
                                   [this](QPrinter& shown) { PrintTo(shown); });
    if (previewing)
        previewing(false);
}
