/*
 * Asks the user to set up a printer through the installed presenter or, when there is none,
 * through the printing module's own dialog.
 */
#include <platform/PrintDialog.h>

#include <platform/Printing.h>

namespace {

class QtPrintDialogPresenter final : public PrintDialogPresenter
{
public:
    bool present(QPrinter& printer, QWidget* parent) override
    {
        const PrintingModule* module = Printing();
        // Without the module the answer is false, the same as a cancelled dialog.
        return module && module->show_print_dialog(&printer, parent);
    }
};

} // namespace

Service<PrintDialogPresenter*>& print_dialog_presenter()
{
    static Service<PrintDialogPresenter*> presenter;
    return presenter;
}

bool PromptPrinter(QPrinter& printer, QWidget* parent)
{
    static QtPrintDialogPresenter qt_presenter;
    PrintDialogPresenter* installed = print_dialog_presenter().get();
    return (installed ? *installed : qt_presenter).present(printer, parent);
}
