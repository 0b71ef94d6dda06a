#pragma once

#include <platform/Service.h>

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;

// The modal question for a user name and password when the portal server refuses a download.
// The caller sets the host before DoModal and reads the name and password after OK. The
// password edit masks what is typed. Showing it goes through the replaceable LoginPresenter,
// so tests answer it without a modal loop.
class CLoginDialog : public QDialog
{
public:
    explicit CLoginDialog(QWidget* parent = nullptr);

    // IDOK or IDCANCEL (<platform/Prompt.h>).
    int DoModal();

    std::string m_strUserName;
    std::string m_strPassword;
    std::string m_strHost;

    // Moves the fields into the controls (false) or the controls into the fields (true).
    void UpdateData(bool save_and_validate);

    QLabel* HostLabel() const { return host_label; }
    QLineEdit* UserNameEdit() const { return user_name_edit; }
    QLineEdit* PasswordEdit() const { return password_edit; }

private:
    QLabel* host_label;
    QLineEdit* user_name_edit;
    QLineEdit* password_edit;
};

// What shows the login dialog: the default runs its modal loop; a test installs its own, which
// fills the edits and accepts or rejects the dialog.
class LoginPresenter
{
public:
    virtual ~LoginPresenter() = default;
    // Shows the dialog, whose controls hold the fields; answers QDialog::Accepted or Rejected.
    virtual int present(CLoginDialog& dialog) = 0;
};

// The presenter in use (not owned); null: the dialog's own modal loop.
Service<LoginPresenter*>& login_presenter();
