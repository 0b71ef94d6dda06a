/*
 * Shows the members of a properties element as tabs, each with a three-column list. The sheet
 * borrows the element, add_pages makes one page per member, and DoModal runs the dialog. A page
 * fills its list only when it is first shown, so add_pages must come before DoModal and the
 * element must stay alive until the sheet is gone.
 */
#include <dialogs/DynamicPropertySheet.h>

#include <dialogs/DialogText.h>

#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>

#include <kesto/sElement.h>

#include <QHeaderView>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

DynamicPropertyPage::DynamicPropertyPage(DialogHost& host, QWidget* parent)
    : QWidget(parent), host(host)
{
    rows = make_report_list(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rows);
}

void DynamicPropertyPage::set_element(sElement* page)
{
    element = page;
    // The tab shows the label as it stands; only the rows' texts lose their leading blanks.
    label = text_of(page, keys::label);
}

void DynamicPropertyPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show event comes again whenever the user returns to the tab; the flag keeps the rows from
    // being added twice.
    if (!initialised)
        OnInitDialog();
}

void DynamicPropertyPage::OnInitDialog()
{
    // Set before the modal message below, so that a show event arriving while it is open does not
    // start a second filling.
    initialised = true;
    if (!element)
        return;
    if (element->get_n_members() == 0) {
        show_message(host.GetConnectionState() != 0 ? string_ids::NoProperties
                                                    : string_ids::OfflineProperties,
                     Prompt::Icon::information, this);
        return;
    }
    // The shares are a quarter, a quarter and a half: 400 pixels give 100, 100 and 200.
    const int width = rows->viewport()->width();
    set_columns(rows, {{string_ids::Name, width / 4},
                       {string_ids::Value, width / 4},
                       {string_ids::Description, width / 2}});
    for (int i = 0; i < element->get_n_members(); ++i) {
        const sElement* row = element->get_member(i);
        // A member without attributes would give a blank row.
        if (row->get_n_attrs() == 0)
            continue;
        add_row(rows, {attribute_text(row, "label"), attribute_text(row, "code"),
                       attribute_text(row, "description")});
    }
}

DynamicPropertySheet::DynamicPropertySheet(DialogHost& host, const std::string& caption,
                                           sElement* element, QWidget* parent, int selected_page)
    : TopicDialog(host, 0, parent), element(element), selected(selected_page)
{
    setWindowTitle(QString::fromStdString(caption));
    pages = new QTabWidget(this);
    lay_out_above_ok(pages);
    resize(480, 320);
}

void DynamicPropertySheet::add_pages()
{
    if (!element)
        return;
    for (int i = 0; i < element->get_n_members(); ++i) {
        auto* page = new DynamicPropertyPage(host, pages);
        page->set_element(element->get_member(i));
        pages->addTab(page, QString::fromStdString(page->title()));
    }
    // An index outside the tabs is ignored, which leaves the first tab current.
    if (selected >= 0 && selected < pages->count())
        pages->setCurrentIndex(selected);
}

int DynamicPropertySheet::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}
