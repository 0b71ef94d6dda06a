/*
 * Gives the program its printers and SVG pictures through a table of functions fetched from a
 * separately loaded library, so this code never needs QPrinter's definition. When the library does
 * not load, printers have no device and pictures are null.
 */
#include <platform/Printing.h>

#include <platform/ProgramModule.h>

#include <QDebug>
#include <QPaintDevice>

const PrintingModule* Printing()
{
    // Runs once, on the first call: a failed load is remembered, warned about once and not tried
    // again.
    static const PrintingModule* const module = [] {
        QString reasons;
        using Entry = const PrintingModule* (*)();
        const auto entry = reinterpret_cast<Entry>(ResolveProgramModule(
            QStringLiteral("liblindralprint.so"), "lindral_printing_module", &reasons));
        if (!entry) {
            qWarning().noquote() << "The printing module did not load: nothing can be printed."
                                 << reasons;
            return static_cast<const PrintingModule*>(nullptr);
        }
        return entry();
    }();
    return module;
}

Printer::Printer()
{
    if (const PrintingModule* module = Printing())
        printer = module->make_printer();
}

// QPrinter's destructor is virtual, reached through the paint device's.
Printer::~Printer()
{
    delete device();
}

QPaintDevice* Printer::device() const
{
    // A printer is made only through a loaded module, so Printing() is not null here.
    return printer ? Printing()->printer_device(printer) : nullptr;
}

std::unique_ptr<QPaintDevice> MakeSvgPicture(QIODevice* output, const QSize& size)
{
    const PrintingModule* module = Printing();
    return std::unique_ptr<QPaintDevice>(module ? module->make_svg_picture(output, size) : nullptr);
}
