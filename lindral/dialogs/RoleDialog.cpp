#include <dialogs/RoleDialog.h>

#include <dialogs/DialogText.h>

#include <model/bus/Vocabulary.h>
#include <document/OC_Document.h>
#include <model/status/cWaitCursor.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <kesto/sElement.h>

#include <QTreeWidget>
#include <QVBoxLayout>

RoleDialog::RoleDialog(DialogHost& host, const std::string& caption, QWidget* parent)
    : TopicDialog(host, 26, parent), caption(caption)
{
    rows = make_report_list(this);
    lay_out_above_ok(rows);
    resize(480, 300);
}

std::vector<int> RoleDialog::column_widths(int width, bool release4, bool show_excluded)
{
    // Counted in half shares, so that leaving out the half-share Excluded column gives its room
    // to the others rather than a whole share's.
    const int halves = (release4 ? 5 : 7) + (show_excluded ? 1 : 0);
    const int unit = width * 2 / halves;
    std::vector<int> widths{unit / 2};
    if (release4) {
        widths.push_back(2 * unit);
    } else {
        widths.push_back(3 * unit / 2);
        widths.push_back(3 * unit / 2);
    }
    if (show_excluded)
        widths.push_back(unit / 2);
    return widths;
}

void RoleDialog::OnInitDialog()
{
    cWaitCursor wait;
    setWindowTitle(QString::fromStdString(caption));
    if (!roles)
        return;
    show_excluded = attribute_text(roles, "dont_show_excluded_column") == "1" ? 0 : 1;
    if (roles->get_n_members() == 0) {
        show_message(string_ids::NoRoles, Prompt::Icon::information, this);
        return;
    }
    OC_Document* record = host.active_record();
    const bool release4 = record && record->is_release4();
    const std::vector<int> widths =
        column_widths(list_client_width(this, rows), release4, show_excluded != 0);
    std::vector<std::pair<unsigned, int>> columns{{string_ids::Id, widths[0]},
                                                  {string_ids::Description, widths[1]}};
    if (!release4)
        columns.emplace_back(string_ids::Authorization, widths[2]);
    if (show_excluded)
        columns.emplace_back(string_ids::Excluded, widths.back());
    set_columns(rows, columns);

    for (int i = 0; i < roles->get_n_members(); ++i) {
        const sElement* role = roles->get_member(i);
        const std::string id = attribute_text(role, "id");
        if (role->get_n_attrs() == 0 || id.empty())
            continue;
        std::string excluded = attribute_text(role, "excluded");
        if (excluded == "0")
            excluded = cResString(string_ids::ExcludedUndefined).get_text();
        else if (excluded == "1")
            excluded = cResString(string_ids::ExcludedYes).get_text();
        else if (excluded == "2")
            excluded = cResString(string_ids::ExcludedNo).get_text();
        std::vector<std::string> texts{id, attribute_text(role, "description")};
        if (!release4)
            texts.push_back(attribute_text(role, "authorization_desc"));
        if (show_excluded)
            texts.push_back(excluded);
        add_row(rows, texts);
    }
    // The shares of the list's width are the least each column gets: a column whose heading or
    // texts are wider grows to them, and the list, with the dialog around it, to the columns,
    // so that every text can be read.
    rows->setMinimumWidth(widen_to_texts(rows) + rows->frameWidth() * 2);
}

int RoleDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
