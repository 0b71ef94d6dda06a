/*
 * Builds the about box once, in the constructor: each value goes into a label whose Qt object name
 * is its control id in decimal, and text_of() later finds the label by that same name. The
 * versions come from functions held by the shell services and are asked for while the box is made,
 * so an open box does not follow later changes.
 */
#include <app/AboutDlg.h>

#include <app/ShellServices.h>

#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QString version_text(const std::function<std::string()>& source)
{
    // Only a missing function selects the NotInstalled text; a source that is there but returns an
    // empty string leaves its row blank.
    if (source)
        return QString::fromStdString(source());
    return QString::fromUtf8(cResString(string_ids::NotInstalled).get_text());
}

QLabel* named(QLabel* label, int control)
{
    label->setObjectName(QString::number(control));
    return label;
}

} // namespace

AboutDlg::AboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("About Lindral");
    const ShellServices& services = shell_services().get();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        named(new QLabel(QString::fromUtf8(cResString(string_ids::ProductTitle).get_text()) + " " +
                             version,
                         this),
              1238));
    layout->addWidget(
        named(new QLabel("A workplace for the users of the Tevo ERP system.", this), 1239));
    auto* group = new QGroupBox("Installed versions", this);
    auto* form = new QFormLayout(group);
    // The rows name what stands in for the system's browser, portal navigator and help
    // controls here.
    form->addRow("Web engine:",
                 named(new QLabel(version_text(services.BrowserVersion), group), 1271));
    form->addRow("Navigator control:",
                 named(new QLabel(version_text(services.NavigatorVersion), group), 1272));
    form->addRow("Help viewer:",
                 named(new QLabel(version_text(services.HelpControlVersion), group), 1274));
    form->addRow("Workflow:", named(new QLabel("-", group), 1275));
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QLabel* AboutDlg::label(int control) const
{
    // findChild also searches nested children, which the version labels need because their parent
    // is the group box. Id 1271 is looked up as "1271"; an id without a label gives null.
    return findChild<QLabel*>(QString::number(control));
}

QString AboutDlg::text_of(int control) const
{
    QLabel* found = label(control);
    return found ? found->text() : QString();
}
