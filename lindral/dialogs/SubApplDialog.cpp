/*
 * Lists a process-model object's sub-applications and publishes the roles of the selected one.
 * set_object has to come before DoModal, because the list it borrows is what OnInitDialog turns
 * into rows. Each row stores its member index as user data, and OnViewRoles takes that index back
 * to the element, so the borrowed list must stay alive and in the same order while the dialog is
 * open.
 */
#include <dialogs/SubApplDialog.h>

#include <dialogs/DialogText.h>

#include <document/pxbSubApplications.h>
#include <model/bus/InternedWord.h>
#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/core/Attributes.h>
#include <model/core/sElementCopier.h>
#include <model/status/cWaitCursor.h>
#include <model/text/StringIds.h>

#include <kesto/sElement.h>
#include <kesto/sElementFactory.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr auto& dont_show_excluded_column_key = interned_word<sKey, "dont_show_excluded_column">;

} // namespace

SubApplDialog::SubApplDialog(DialogHost& host, const std::string& title, QWidget* parent)
    : TopicDialog(host, 27, parent), title(title)
{
    rows = make_report_list(this);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    view_roles = box->addButton("View &Roles", QDialogButtonBox::ActionRole);
    // Qt makes push buttons in a dialog auto-default, so without this Enter could press View Roles
    // while it has the focus.
    view_roles->setAutoDefault(false);
    add_help_button(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(view_roles, &QPushButton::clicked, this, [this] { OnViewRoles(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rows);
    layout->addWidget(box);
    resize(480, 300);
}

void SubApplDialog::set_object(pxbSubApplications* object)
{
    // A null object leaves a null list, which both OnInitDialog and OnViewRoles test for.
    subapplications = object ? object->get_subapplications() : nullptr;
}

bool SubApplDialog::OnInitDialog()
{
    cWaitCursor wait;
    setWindowTitle(QString::fromStdString(title));
    if (!subapplications)
        return false;
    if (subapplications->get_n_members() == 0) {
        show_message(string_ids::NoSubapplications, Prompt::Icon::information, this);
        return false;
    }
    // Integer division drops the remainder: a client width of 460 gives three columns of 153 and
    // leaves one pixel over.
    const int third = list_client_width(this, rows) / 3;
    set_columns(rows, {{string_ids::Id, third},
                       {string_ids::Description, third},
                       {string_ids::Authorization, third}});
    for (int i = 0; i < subapplications->get_n_members(); ++i) {
        const sElement* member = subapplications->get_member(i);
        const std::string id = attribute_text(member, "id");
        if (member->get_n_attrs() == 0 || id.empty())
            continue;
        const int row = add_row(rows, {id, attribute_text(member, "description"),
                                       attribute_text(member, "authorization_desc")});
        // Members without attributes or an id get no row, so row and member numbers can differ:
        // with members 0, 1 and 2 and no id on 1, the two rows carry 0 and 2.
        rows->topLevelItem(row)->setData(0, Qt::UserRole, i);
    }
    return true;
}

int SubApplDialog::DoModal()
{
    static_cast<void>(OnInitDialog());
    // Accepted comes from the OK button; closing the dialog in another way gives IDCANCEL.
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void SubApplDialog::OnViewRoles()
{
    QTreeWidgetItem* selected = rows->currentItem();
    // In Qt the current item need not be selected, so both are checked before its index is used.
    if (!selected || !selected->isSelected() || !subapplications) {
        show_message(string_ids::NoItemSelected, Prompt::Icon::information, this);
        return;
    }
    sElement* member = subapplications->get_member(selected->data(0, Qt::UserRole).toInt());
    if (!member)
        return;
    sElement roles;
    static_cast<void>(host.get_roles(member, &roles));

    sEvent event(types::view_roles);
    // Caption and column flag are put on the local roles element before the copier runs over it,
    // since the event is filled from it as it stands then.
    set_attribute(&roles, keys::caption, sValue(text_of(member, keys::description).c_str()));
    set_attribute(&roles, dont_show_excluded_column_key(), sValue(1));
    sElementFactory plain;
    sElementCopier copier(&event, &plain);
    roles.apply_and_recurse(copier);
    publish(event);
}
