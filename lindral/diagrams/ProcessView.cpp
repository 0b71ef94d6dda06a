#include <diagrams/ProcessView.h>

#include <diagrams/ProcessPainterFactory.h>
#include <diagrams/sCanvas.h>
#include <diagrams/sDiagramPainter.h>
#include <diagrams/sPainterBuilder.h>

#include <model/process/ProcessDoc.h>
#include <platform/PrintDialog.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QSvgGenerator>

#include <shell/CommandIds.h>

#include <model/bus/Vocabulary.h>
#include <model/core/CoreObject.h>
#include <model/core/lxEvent.h>

#include <algorithm>
#include <memory>

namespace {

ProcessView* current_view = nullptr; // not owned; cleared by the view when it dies

const QColor paper(255, 255, 217);

bool reads_non_zero(const sElement* model, const char* key)
{
    return model && long(model->get_value(sKey(key))) != 0;
}

// Visits every descendant, parents before their children.
template <class Visit> void visit_descendants(sElement* e, const Visit& visit)
{
    for (int i = 0; i < e->get_n_members(); ++i) {
        sElement* member = e->get_member(i);
        visit(member);
        visit_descendants(member, visit);
    }
}

} // namespace

ProcessView::ProcessView(QWidget* parent) : QAbstractScrollArea(parent)
{
    QPalette colours = viewport()->palette();
    colours.setColor(QPalette::Window, paper);
    viewport()->setPalette(colours);
    viewport()->setAutoFillBackground(true);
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
    viewport()->update();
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
    header_shown = !header_shown;
    viewport()->update();
}

void ProcessView::OnShowExternalCodes()
{
    external_codes_shown = !external_codes_shown;
    viewport()->update();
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

void ProcessView::set_zoom(int percent)
{
    zoom = percent;
    fit_in_window = false;
    ApplyZoom();
}

void ProcessView::ApplyZoom()
{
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
    zoom = w <= v ? 10000 / w : v;
}

bool ProcessView::UpdateScrollSizes()
{
    if (!process_doc && !painter_root) {
        scroll_size = QSize(0, 0);
    } else {
        const QSize size(extent.width() * zoom / 100, extent.height() * zoom / 100);
        if (size.width() < 0 || size.height() < 0)
            return false;
        scroll_size = size;
    }
    const QSize page = viewport()->size();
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
        process_doc->apply_dimming();
        process_doc->apply_authorization();
    }
    RebuildPaintersFrom(process_doc ? process_doc->get_container() : nullptr);
}

void ProcessView::RebuildPaintersFrom(sElement* container)
{
    painter_root = std::make_unique<sElement>();
    SetCurrentView(this);
    no_diagram = container == nullptr;
    if (container) {
        ProcessPainterFactory factory;
        sPainterBuilder builder(painter_root.get(), &factory);
        for (int i = 0; i < container->get_n_members(); ++i)
            container->get_member(i)->recurse(builder);
    }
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
    QRegion united;
    visit_descendants(painter_root.get(), [&](sElement* e) {
        const auto* symbol = dynamic_cast<const sSymbolPainter*>(e);
        if (!symbol || dynamic_cast<const sDiagramPainter*>(e) || !symbol->get_region())
            return;
        united += *symbol->get_region();
    });
    const QRect box = united.boundingRect();
    const int right = box.isEmpty() ? 0 : box.x() + box.width();
    const int bottom = box.isEmpty() ? 0 : box.y() + box.height();
    extent = QSize(right > box.width() + 100 ? right + 100 : box.width() + 100,
                   bottom > box.height() + 100 ? bottom + 100 : box.height() + 100);
    return extent;
}

void ProcessView::FitTo(int width, int height)
{
    const QSize size = ComputeExtent();
    if (size.width() == 0 || size.height() == 0 || width <= 0 || height <= 0)
        return;
    // The side that overflows most decides, so the whole diagram fits.
    const double ratio =
        std::max(double(size.width()) / width, double(size.height()) / height);
    if (ratio < 0.01)
        return;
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
    ZoomFromScale();
    UpdateScrollSizes();
}

void ProcessView::DrawPainters(QPainter& dc, bool whole) const
{
    if (!painter_root)
        return;
    std::unique_ptr<sCanvas> canvas(whole ? new sCanvas(&dc, sCanvas::WholeArea{})
                                          : new sCanvas(&dc));
    visit_descendants(painter_root.get(), [&](sElement* e) {
        auto* painter = dynamic_cast<sPainter*>(e);
        if (!painter || !reads_non_zero(painter->get_model(), "is_visible"))
            return;
        painter->draw(*canvas);
        if (reads_non_zero(painter->get_model(), "is_selected"))
            painter->draw_selection(*canvas);
    });
}

void ProcessView::paintEvent(QPaintEvent*)
{
    if (!UpdateScrollSizes())
        return;
    QPainter dc(viewport());
    dc.translate(scroll_origin());
    PrepareScale(dc);
    DrawPainters(dc, false);
}

void ProcessView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollSizes();
}

void ProcessView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void ProcessView::DrawIntoContext(QPainter& dc)
{
    UpdateScrollSizes();
    PrepareScale(dc);
    DrawPainters(dc, true);
}

void ProcessView::OnEditCopy()
{
    const QSize size = scroll_size.isValid() && !scroll_size.isEmpty() ? scroll_size : QSize(1, 1);
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    {
        QSvgGenerator generator;
        generator.setOutputDevice(&svg);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        QPainter dc(&generator);
        DrawIntoContext(dc);
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(paper);
    {
        QPainter dc(&image);
        DrawIntoContext(dc);
    }
    auto* data = new QMimeData;
    data->setData("image/svg+xml", svg.data());
    data->setImageData(image);
    QApplication::clipboard()->setMimeData(data);
}

void ProcessView::PrintProcess()
{
    QPrinter printer;
    printer.setFromTo(1, 1);
    if (!PromptPrinter(printer, this))
        return;
    PrintTo(printer);
}

void ProcessView::PrintTo(QPrinter& printer)
{
    const int saved_w = w;
    const int saved_v = v;
    const QPoint saved_offset = header_offset;
    {
        QPainter dc(&printer);
        if (dc.isActive() && UpdateScrollSizes()) {
            const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
            FitTo(page.width(), page.height());
            PrepareScale(dc);
            DrawPainters(dc, true);
        }
    }
    w = saved_w;
    v = saved_v;
    header_offset = saved_offset;
}
