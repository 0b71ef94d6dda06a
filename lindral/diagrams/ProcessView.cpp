#include <diagrams/ProcessView.h>

#include <shell/CommandIds.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/lxEvent.h>

#include <algorithm>
#include <memory>

namespace {

ProcessView* current_view = nullptr; // not owned; cleared by the view when it dies

} // namespace

ProcessView::ProcessView(QWidget* parent) : QWidget(parent)
{
    small_images.Create(16, 16, ImageListMask | ImageListColorDdb, 0, 10);
    large_images.Create(32, 32, ImageListMask | ImageListColorDdb, 0, 10);
}

ProcessView::~ProcessView()
{
    if (current_view == this)
        current_view = nullptr;
}

ProcessView* ProcessView::GetCurrentView() { return current_view; }

void ProcessView::SetCurrentView(ProcessView* view) { current_view = view; }

void ProcessView::show_diagram(sElement* shown, CoreObject* of)
{
    diagram = shown;
    object = of;
    update();
}

bool ProcessView::HasDiagram() const
{
    return isVisible() && diagram;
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

void ProcessView::OnActualSize()
{
    set_zoom(100);
}

void ProcessView::OnZoomIn()
{
    set_zoom(std::min(MaxZoom, zoom * ZoomStep));
}

void ProcessView::OnZoomOut()
{
    set_zoom(std::max(MinZoom, zoom / ZoomStep));
}

void ProcessView::OnShowParentProcess()
{
    if (object)
        object->show_parent_process();
}

void ProcessView::OnShowProcessHeader()
{
    header_shown = !header_shown;
    update();
}

void ProcessView::OnShowExternalCodes()
{
    external_codes_shown = !external_codes_shown;
    update();
}

void ProcessView::OnProperties()
{
    if (object)
        object->show_properties();
}

void ProcessView::OnRoles()
{
    if (object)
        object->show_roles();
}

void ProcessView::OnCreateShortcut()
{
    std::unique_ptr<sAttributes> made(object ? object->make_activation_event() : nullptr);
    if (!dynamic_cast<sElement*>(made.get()))
        return;
    lxEvent::publish_with_member(
        *this, types::create_shortcut_event,
        std::unique_ptr<sElement>(static_cast<sElement*>(made.release())));
}

bool ProcessView::OnCommand(int id)
{
    if (id != command_id::CreateShortcut)
        return false;
    OnCreateShortcut();
    return true;
}

void ProcessView::set_zoom(double percent)
{
    zoom = percent;
    update();
}
