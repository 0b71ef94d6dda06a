/*
 * Builds a modal form for a host, a user name and a password, and carries three public strings
 * through it. DoModal copies the strings into the controls, lets the installed presenter or the
 * dialog's own loop answer, and copies the controls back after acceptance. A cancelled dialog
 * therefore leaves the strings as the caller set them.
 */
#include "CLoginDialog.h"

#include <platform/Prompt.h>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Reads the bytes as UTF-8 with their explicit length, so an embedded zero byte does not cut the
// text short.
QString text(const std::string& value)
{
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

} // namespace

CLoginDialog::CLoginDialog(QWidget* parent)
    : QDialog(parent), host_label(new QLabel(this)), user_name_edit(new QLineEdit(this)),
      password_edit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Enter Password"));
    setModal(true);
    host_label->setObjectName(QStringLiteral("223"));
    user_name_edit->setObjectName(QStringLiteral("218"));
    password_edit->setObjectName(QStringLiteral("219"));
    password_edit->setEchoMode(QLineEdit::Password);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Host"), this), 0, 0);
    fields->addWidget(host_label, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("User Name"), this), 1, 0);
    fields->addWidget(user_name_edit, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Password"), this), 2, 0);
    fields->addWidget(password_edit, 2, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
}

void CLoginDialog::UpdateData(bool save_and_validate)
{
    if (save_and_validate) {
        m_strUserName = user_name_edit->text().toStdString();
        m_strPassword = password_edit->text().toStdString();
        // The host is a label, not an edit, so it comes back as it went in unless a presenter
        // changes the label.
        m_strHost = host_label->text().toStdString();
        return;
    }
    user_name_edit->setText(text(m_strUserName));
    password_edit->setText(text(m_strPassword));
    host_label->setText(text(m_strHost));
}

int CLoginDialog::DoModal()
{
    UpdateData(false);
    LoginPresenter* presenter = login_presenter().get();
    const int result = presenter ? presenter->present(*this) : exec();
    // A result other than QDialog::Accepted counts as Cancel, and what was typed stays in the
    // controls unread.
    if (result != QDialog::Accepted)
        return IDCANCEL;
    UpdateData(true);
    return IDOK;
}

Service<LoginPresenter*>& login_presenter()
{
    // Made on the first call and shared by the login dialogs from then on.
    static Service<LoginPresenter*> presenter;
    return presenter;
}
