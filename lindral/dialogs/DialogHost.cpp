/*
 * Gives dialogs their common services: host calls passed on to a document's links, a message box
 * built from string ids, and a base dialog that leads both F1 and its Help button to one topic.
 * TopicDialog keeps a reference to its host, so the host must outlive it.
 */
#include <dialogs/DialogHost.h>

#include <backend/lxLink_ERP.h>
#include <backend/lxLink_PMX.h>
#include <dialogs/HelpTopic.h>
#include <model/bus/Vocabulary.h>
#include <model/core/sElementCopier.h>
#include <document/OC_Document.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <kesto/sElement.h>
#include <kesto/sElementFactory.h>

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

void DialogHost::ShowHelpTopic(int topic)
{
    show_help_topic(topic);
}

// Gives -1 when no document is active; otherwise the link's own result is returned.
int DialogHost::get_roles(sElement* object, sElement* target)
{
    OC_Document* record = active_record();
    if (!record)
        return -1;
    return record->get_pmx_link().get_roles(object, target);
}

// Uses the document it is given, which need not be the active one.
bool DialogHost::run_session(OC_Document& record, const std::string& code)
{
    return record.get_erp_link().run_session(code);
}

void show_message(unsigned string_id, Prompt::Icon icon, QWidget* parent)
{
    static_cast<void>(Prompt::Message(cResString(string_ids::ProgramTitle).get_text(),
                                      cResString(string_id).get_text(), icon)
                          .DoModal(parent));
}

TopicDialog::TopicDialog(DialogHost& host, int topic, QWidget* parent)
    : QDialog(parent), host(host), topic(topic)
{
}

void TopicDialog::add_help_button(QDialogButtonBox* box)
{
    QPushButton* help = box->addButton(QDialogButtonBox::Help);
    // Push buttons in a QDialog are auto-default; without this, Enter could press Help when it has
    // the focus.
    help->setAutoDefault(false);
    connect(box, &QDialogButtonBox::helpRequested, this, [this] { host.ShowHelpTopic(topic); });
}

// Installs the dialog's layout, so call it once per dialog; adding content to that layout makes
// the dialog its parent.
void TopicDialog::lay_out_above_ok(QWidget* content)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    add_help_button(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(content);
    layout->addWidget(box);
}

void TopicDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        host.ShowHelpTopic(topic);
        return;
    }
    QDialog::keyPressEvent(event);
}
