/*
 * Asks for one line of text, run by the installed presenter or by the dialog's own modal loop. The
 * caller sets the title and value, calls Run and then reads the value; the text stays in the edit,
 * so the same dialog can be run again.
 */
#include "CSimpleInputDialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

CSimpleInputDialog::CSimpleInputDialog(QWidget* parent) : QDialog(parent), edit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("New folder name:"));
    edit->setObjectName(QStringLiteral("1000"));
    // The limit also cuts text given to SetValue: a name of 40 characters shows its first 29.
    edit->setMaxLength(ValueLimit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit);
    layout->addWidget(buttons);
}

void CSimpleInputDialog::SetTitle(const std::string& text)
{
    setWindowTitle(QString::fromUtf8(text));
}

void CSimpleInputDialog::SetValue(const std::string& text)
{
    edit->setText(QString::fromUtf8(text));
}

std::string CSimpleInputDialog::GetValue() const
{
    return edit->text().toStdString();
}

bool CSimpleInputDialog::Run()
{
    if (InputDialogPresenter* presenter = input_dialog_presenter().get())
        return presenter->present(*this);
    return exec() == QDialog::Accepted;
}

Service<InputDialogPresenter*>& input_dialog_presenter()
{
    static Service<InputDialogPresenter*> presenter;
    return presenter;
}
