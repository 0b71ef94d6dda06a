#pragma once

#include <platform/Service.h>

#include <QDialog>

#include <string>

class QLineEdit;

// The one-line input of the atom tree's Rename and New Folder commands: a title, a value of at
// most 29 characters, OK and Cancel.
class CSimpleInputDialog : public QDialog
{
public:
    static constexpr int ValueLimit = 29;

    explicit CSimpleInputDialog(QWidget* parent = nullptr);

    void SetTitle(const std::string& text);
    void SetValue(const std::string& text);
    // The edit's text.
    std::string GetValue() const;
    QLineEdit* Edit() const { return edit; }
    // Shows the dialog through the installed presenter; true for OK.
    bool Run();

private:
    QLineEdit* edit; // a child
};

// What runs the dialog: by default its own modal loop; tests install one that types and answers.
class InputDialogPresenter
{
public:
    virtual ~InputDialogPresenter() = default;
    // True when the user accepted the dialog's value.
    virtual bool present(CSimpleInputDialog& dialog) = 0;
};

// The presenter in use (not owned); null: the dialog's own modal loop.
Service<InputDialogPresenter*>& input_dialog_presenter();
