// The printing module: Qt's printers, print dialog and preview, and SVG pictures, behind the
// table that platform/Printing.h describes.
#include <platform/Printing.h>

#include <QDialog>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRect>
#include <QSvgGenerator>

namespace {

QPrinter* make_printer()
{
    // The caller owns the printer; Printer's destructor deletes it through the device that
    // printer_device returns.
    return new QPrinter;
}

QPaintDevice* printer_device(QPrinter* printer)
{
    return printer;
}

void set_page_range(QPrinter* printer, int from, int to)
{
    // 0 to 0 stands for all pages; a range such as 2 to 5 goes to setFromTo unchanged.
    if (from == 0 && to == 0)
        printer->setPrintRange(QPrinter::AllPages);
    else
        printer->setFromTo(from, to);
}

void set_document_name(QPrinter* printer, const QString& name)
{
    printer->setDocName(name);
}

QRect page_rect(QPrinter* printer)
{
    // The area inside the margins, in device pixels: 8 printable inches at 600 dots per inch come
    // out 4800 wide.
    return printer->pageLayout().paintRectPixels(printer->resolution());
}

bool show_print_dialog(QPrinter* printer, QWidget* parent)
{
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void show_print_preview(QPrinter* printer, QWidget* parent,
                        const std::function<void(QPrinter&)>& paint)
{
    QPrintPreviewDialog preview(printer, parent);
    // The preview may ask for its pages more than once, so paint can run repeatedly. A reference
    // to it is enough, since exec() returns only after the preview closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&paint](QPrinter* shown) { paint(*shown); });
    preview.exec();
}

QPaintDevice* make_svg_picture(QIODevice* output, const QSize& size)
{
    auto* generator = new QSvgGenerator;
    generator->setOutputDevice(output);
    generator->setSize(size);
    // One drawing unit equals one unit of size: 200 by 100 gives the view box 0 0 200 100.
    generator->setViewBox(QRect(QPoint(0, 0), size));
    return generator;
}

const PrintingModule table{make_printer,      printer_device, set_page_range,
                           set_document_name, page_rect,      show_print_dialog,
                           show_print_preview, make_svg_picture};

} // namespace

// C linkage keeps the name unmangled, as Printing() looks it up by that exact string.
extern "C" __attribute__((visibility("default"))) const PrintingModule* lindral_printing_module()
{
    return &table;
}
