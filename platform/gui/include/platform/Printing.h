#pragma once

#include <functional>
#include <memory>

class QIODevice;
class QPaintDevice;
class QPrinter;
class QRect;
class QSize;
class QString;
class QWidget;

// Printers and SVG pictures. Qt's print support and SVG libraries are loaded with the printing
// module (liblindralprint.so) when a printer or picture is first made, not when the program
// starts.

// What the printing module offers; its entry point lindral_printing_module answers one.
struct PrintingModule
{
    QPrinter* (*make_printer)();
    QPaintDevice* (*printer_device)(QPrinter* printer);
    // from 0, to 0: all pages.
    void (*set_page_range)(QPrinter* printer, int from, int to);
    void (*set_document_name)(QPrinter* printer, const QString& name);
    // The printable area of a page in the printer's pixels.
    QRect (*page_rect)(QPrinter* printer);
    // Qt's print dialog over `parent`; false when cancelled.
    bool (*show_print_dialog)(QPrinter* printer, QWidget* parent);
    // Qt's print preview over `parent`, its pages drawn by `paint` on the printer it gives.
    void (*show_print_preview)(QPrinter* printer, QWidget* parent,
                               const std::function<void(QPrinter&)>& paint);
    // An SVG picture of `size` written into `output` once the device is deleted.
    QPaintDevice* (*make_svg_picture)(QIODevice* output, const QSize& size);
};

// The printing module, loaded on the first call; null (after a warning) when it did not load.
const PrintingModule* Printing();

// A printer set up with Qt's defaults; empty when the printing module did not load.
class Printer
{
public:
    Printer();
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    explicit operator bool() const { return printer != nullptr; }
    QPrinter& get() const { return *printer; }
    // The printer as the paint device a QPainter draws its pages on.
    QPaintDevice* device() const;

private:
    QPrinter* printer = nullptr;
};

// An SVG picture of `size` drawn on the device and written into `output` when it is deleted;
// null when the printing module did not load.
std::unique_ptr<QPaintDevice> MakeSvgPicture(QIODevice* output, const QSize& size);
