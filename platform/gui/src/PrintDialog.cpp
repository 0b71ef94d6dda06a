#include <platform/PrintDialog.h>

#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {

class QtPrintDialogPresenter final : public PrintDialogPresenter
{
public:
    bool present(QPrinter& printer, QWidget* parent) override
    {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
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
