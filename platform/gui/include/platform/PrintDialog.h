#pragma once

#include <platform/Service.h>

class QPrinter;
class QWidget;

// The print dialog of File Print: it sets up the printer (device, file, pages) or is cancelled.
// What shows it can be replaced (PrintDialogPresenter), so tests answer without a modal loop.
class PrintDialogPresenter
{
public:
    virtual ~PrintDialogPresenter() = default;
    // Shows the dialog for `printer` over `parent` (may be null); false when the user cancelled.
    virtual bool present(QPrinter& printer, QWidget* parent) = 0;
};

// The presenter in use (not owned); null: Qt's print dialog.
Service<PrintDialogPresenter*>& print_dialog_presenter();

// Shows the print dialog through the presenter in use.
bool PromptPrinter(QPrinter& printer, QWidget* parent);
