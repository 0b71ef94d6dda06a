#include <diagrams/ProcessView.h>

#include <diagrams/ProcessPainterFactory.h>
#include <diagrams/sCanvas.h>
#include <diagrams/sDiagramPainter.h>
#include <diagrams/sPainterBuilder.h>

#include <model/process/ProcessDoc.h>
#include <model/process/lxObject.h>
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
#include <string>
#include <memory>

namespace {

ProcessView* current_view = nullptr; // not owned; cleared by the view when it dies

const QColor paper(255, 255, 217);

bool reads_non_zero(const sElement* model, const char* key)
{
    return model && long(model->get_value(sKey(key))) != 0;
}

std::string stored_text(const sElement* settings, const char* key)
{
    const char* text = settings ? static_cast<const char*>(settings->get_value(sKey(key))) : nullptr;
    return text ? text : "";
}

// Mode 0 off, 1 on, 2 toggle between 0 and 1 only, 3 unchanged.
void apply_mode(sElement* settings, const char* key, int mode)
{
    if (!settings)
        return;
    const std::string now = stored_text(settings, key);
    const char* next = nullptr;
    if (mode == 0)
        next = "0";
    else if (mode == 1)
        next = "1";
    else if (mode == 2 && (now == "0" || now == "1"))
        next = now == "1" ? "0" : "1";
    if (next)
        static_cast<void>(settings->set_value(sKey(key), sValue(next)));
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
    own_settings = std::make_unique<sElement>();
    static_cast<void>(own_settings->set_value(sKey("header"), sValue("1")));
    static_cast<void>(own_settings->set_value(sKey("external.code"), sValue("0")));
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
    ApplyHeaderSetting(2);
    viewport()->repaint();
}

void ProcessView::OnShowExternalCodes()
{
    ApplyExternalCodeSetting(2);
    viewport()->update();
}

sElement* ProcessView::get_settings() const
{
    return settings ? settings : own_settings.get();
}

bool ProcessView::IsProcessHeaderShown() const
{
    return stored_text(get_settings(), "header") == "1";
}

bool ProcessView::IsExternalCodeShown() const
{
    return stored_text(get_settings(), "external.code") == "1";
}

void ProcessView::ApplyHeaderSetting(int mode)
{
    apply_mode(get_settings(), "header", mode);
    auto* header = dynamic_cast<lxHeader*>(process_doc ? process_doc->find_header() : nullptr);
    if (!header)
        return;
    // The header switches from what it is told it is, so it ends up as the setting says.
    static_cast<void>(header->set_value(sKey("is_visible"), sValue(IsProcessHeaderShown() ? "0" : "1")));
    header->toggle_visibility();
}

void ProcessView::ApplyExternalCodeSetting(int mode)
{
    apply_mode(get_settings(), "external.code", mode);
    auto* shown = dynamic_cast<lxObject*>(process_doc ? process_doc->find_diagram() : nullptr);
    if (!shown || !shown->get_core_object())
        return;
    sPublisher publisher;
    lxEvent event(sType("set_external_code"));
    static_cast<void>(
        event.set_value(sKey("is_visible"), sValue(IsExternalCodeShown() ? "1" : "0")));
    publisher.publish(event);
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

QString ProcessView::diagram_caption() const
{
    const sElement* shown = no_diagram || !process_doc ? nullptr : process_doc->find_diagram();
    const char* description =
        shown ? static_cast<const char*>(shown->get_value(sKey("description"))) : nullptr;
    return description && *description ? QString::fromUtf8(description)
                                       : QStringLiteral("Process");
}

void ProcessView::RefreshDiagram()
{
    viewport()->update();
    emit caption_changed(diagram_caption());
    if (fit_in_window) {
        FitToClient();
        ZoomFromScale();
    }
    if (parentWidget())
        parentWidget()->update();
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
