/*
 * Asks for a session code and either starts the session or publishes an event that requests a
 * shortcut to it. DoModal first fills the editable box from the record's list of run programs,
 * then runs the dialog. Both buttons fetch the code through starting_code and stop, with the
 * dialog still open, when it is empty.
 */
#include <dialogs/RunProgram.h>

#include <document/OC_Document.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/core/Attributes.h>
#include <model/core/DocumentStamper.h>
#include <model/status/StatusPanes.h>
#include <model/status/cWaitCursor.h>
#include <model/text/StringIds.h>

#include <kesto/sElement.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <string>

namespace {

// Shows "starting" on the status bar and gives the session code typed in `sessions`; empty, and
// the user asked for one over `parent`, when none is typed.
std::string starting_code(const QComboBox& sessions, QWidget* parent)
{
    SetStatusPaneTextId(status_pane::message, string_ids::StartingApplication);
    const std::string code = sessions.currentText().toStdString();
    if (code.empty())
        show_message(string_ids::EnterSessionCode, Prompt::Icon::none, parent);
    return code;
}

} // namespace

RunProgram::RunProgram(DialogHost& host, QWidget* parent, OC_Document* record)
    : TopicDialog(host, 21, parent), record(record)
{
    setWindowTitle("Run Program");
    sessions = new QComboBox(this);
    sessions->setEditable(true);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    shortcut = box->addButton("Create Shortcut", QDialogButtonBox::ActionRole);
    shortcut->setToolTip("Create Shortcut");
    // Push buttons in a QDialog are auto-default, so without this the Enter key could press the
    // shortcut button instead of OK.
    shortcut->setAutoDefault(false);
    add_help_button(box);
    // Goes to OnOK and not straight to accept, so that an empty code can keep the dialog open.
    connect(box, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(shortcut, &QPushButton::clicked, this, [this] { OnCreateShortcut(); });
    auto* form = new QFormLayout;
    form->addRow("Session:", sessions);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(box);
}

void RunProgram::OnInitDialog()
{
    // Cleared first, so that a second call does not double the entries.
    sessions->clear();
    sessions->setFocus();
    sElement* list = record ? record->get_run_programs() : nullptr;
    if (list)
        for (int i = 0; i < list->get_n_members(); ++i) {
            const char* id = list->get_member(i)->get_value(keys::id).get_string();
            sessions->addItem(QString::fromUtf8(id ? id : ""));
        }
    // The first entry is preselected; -1 leaves an empty list without a current entry.
    sessions->setCurrentIndex(sessions->count() > 0 ? 0 : -1);
}

int RunProgram::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void RunProgram::OnOK()
{
    cWaitCursor wait;
    const std::string code = starting_code(*sessions, this);
    if (code.empty())
        return;
    // Only a code that started is remembered. The list is changed before the main frame's box is
    // refilled, since the box is filled from that list. A failed start closes the dialog too.
    if (record && host.run_session(*record, code)) {
        record->add_run_program(code);
        host.FillRunProgramBox();
    }
    // DoModal compares the result with QDialog::Accepted, so this relies on IDOK having the same
    // value, 1.
    done(IDOK);
}

void RunProgram::OnCreateShortcut()
{
    cWaitCursor wait;
    const std::string code = starting_code(*sessions, this);
    if (code.empty())
        return;
    std::unique_ptr<sEvent> event(create_event(types::create_erp_shortcut_event));
    if (!event)
        return;
    DocumentStamper::stamp_with(record, event.get());
    set_attribute(event.get(), keys::id, code);
    // The event is owned here and destroyed on return.
    publish(*event);
}
