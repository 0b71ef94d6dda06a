/*
 * Runs a five-page wizard that connects a workplace document to its back end and writes the
 * answers into the record's settings. OnSetActive prepares a page when it becomes current;
 * OnWizardNext checks and stores it when the user moves forward, and its result picks the page
 * that follows. The pages share state through the sheet: the button flags, the configuration
 * reader and the start-up options, which decide whether the PMX and worklist pages are visited.
 * The sheet keeps a copy of the data set's attributes from the start, so that cancelling can write
 * them back.
 */
#include <dialogs/SignOnPropertySheet.h>

#include <dialogs/HelpTopic.h>
#include <dialogs/SignOnDocument.h>

#include <backend/EnvironmentCheck.h>
#include <backend/lxLink_ERP.h>
#include <backend/lxLink_PMX.h>
#include <document/OC_Document.h>
#include <document/ObjectCore.h>
#include <model/bus/InternedWord.h>
#include <model/bus/Vocabulary.h>
#include <model/core/Attributes.h>
#include <model/core/sElementCopier.h>
#include <model/places/Installation.h>
#include <model/places/lxPlace.h>
#include <model/status/StatusPanes.h>
#include <model/status/cWaitCursor.h>
#include <model/text/ResText.h>
#include <model/text/StringIds.h>
#include <model/text/cResString.h>
#include <model/text/lxFileName.h>

#include <kesto/sAttribute.h>
#include <kesto/sElement.h>
#include <kesto/sElementFactory.h>

#include <platform/AsciiText.h>
#include <platform/Prompt.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr auto& tevo_env_key = interned_word<sKey, "tevo.env">;

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

void message(unsigned id)
{
    Prompt::Message(cResString(string_ids::ProgramTitle).get_text(), cResString(id).get_text(),
                    Prompt::Icon::warning)
        .DoModal();
}

// Lists and fields carry the name a screen reader says for them: the text of their label, without
// its mnemonic mark.
QString accessible_text(const char* label)
{
    // Each "&" and ":" is removed, so "&User name:" is read as "User name".
    return QString::fromUtf8(label).remove(QLatin1Char('&')).remove(QLatin1Char(':'));
}

QTreeWidget* make_list(QWidget* parent, int id, const char* name)
{
    auto* list = new QTreeWidget(parent);
    // The control number becomes the object name, by which findChild can reach the widget.
    list->setObjectName(QString::number(id));
    list->setAccessibleName(accessible_text(name));
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows); // full-row select
    return list;
}

QLineEdit* make_edit(QWidget* parent, int id, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setAccessibleName(accessible_text(name));
    return edit;
}

// A field under its label, the label's mnemonic moving the focus into it.
QLineEdit* add_labelled_edit(QWidget* page, QVBoxLayout* layout, int id, const char* label)
{
    auto* text = new QLabel(QString::fromUtf8(label), page);
    QLineEdit* edit = make_edit(page, id, label);
    text->setBuddy(edit);
    layout->addWidget(text);
    layout->addWidget(edit);
    return edit;
}

// A list with one full-width column and one "Not Available" row.
void fill_not_available(QTreeWidget* list, unsigned title)
{
    list->clear();
    list->setColumnCount(1);
    list->setHeaderLabels({res_text(title)});
    list->setColumnWidth(0, list->viewport()->width());
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, res_text(string_ids::NotAvailable));
    // -1 is not a member index. The selection handlers recognise this row by its text and return
    // before they use the number.
    item->setData(0, Qt::UserRole, -1);
}

// The "property" whose "label" is `label`, at any depth below `element`.
const sElement* find_property(const sElement* element, const char* label)
{
    // Depth first: a member is tested before its own descendants, and the first match ends the
    // search. A null element ends the loop at once and gives null.
    for (int i = 0; element && i < element->get_n_members(); ++i) {
        const sElement* member = element->get_member(i);
        if (member->get_type() == types::property && text_of(member, keys::label) == label)
            return member;
        if (const sElement* found = find_property(member, label))
            return found;
    }
    return nullptr;
}

sElement* settings(OC_Document& record, const sType& kind, std::initializer_list<sType> path)
{
    return record.get_settings(kind, path);
}

sElement* dataset_of(OC_Document& record)
{
    return settings(record, types::sct, {types::pmx, types::dataset});
}

sElement* connection_of(OC_Document& record)
{
    return settings(record, types::sct, {types::erp, types::TevoConnection});
}

bool has(const std::string& options, const char* code)
{
    // A plain substring search that respects case; an empty option string holds none of the codes.
    return options.find(code) != std::string::npos;
}

// Adds a row to `list` for each member of `parent` of `type`: the texts of `columns` without their
// leading blanks, and the member's index as the first column's data.
void list_members(QTreeWidget* list, const sElement& parent, const sType& type,
                  std::initializer_list<std::reference_wrapper<const sKey>> columns)
{
    for (int i = 0; i < parent.get_n_members(); ++i) {
        const sElement* member = parent.get_member(i);
        if (!member->is_of_type(type))
            continue;
        auto* item = new QTreeWidgetItem(list);
        int column = 0;
        for (const sKey& key : columns)
            item->setText(column++,
                          qs(std::string(without_leading_blanks(text_of(member, key), " "))));
        // The index counts the skipped members too, so get_member finds the same element again:
        // when only members 0 and 2 are of the type, the two rows carry 0 and 2.
        item->setData(0, Qt::UserRole, i);
    }
}

// The model list's three columns: model, version and optimisation phase, two, two and three
// sevenths of its width.
void set_model_columns(QTreeWidget* models)
{
    const int width = models->viewport()->width();
    models->setColumnCount(3);
    models->setHeaderLabels({res_text(string_ids::ModelLabel), res_text(string_ids::VersionLabel),
                             res_text(string_ids::OptimizationPhase)});
    // Dividing before multiplying keeps the sum within the width: 300 pixels give a unit of 42 and
    // columns of 84, 84 and 126, 294 in all.
    models->setColumnWidth(0, 2 * (width / 7));
    models->setColumnWidth(1, 2 * (width / 7));
    models->setColumnWidth(2, 3 * (width / 7));
}

} // namespace

// ---- what the document answers by default ----

std::string SignOnDocument::get_startup_options(OC_Document& record)
{
    return record.get_erp_link().get_startup_options();
}

std::string SignOnDocument::get_user(OC_Document& record)
{
    return record.get_pmx_link().get_user();
}

int SignOnDocument::get_companies(OC_Document& record, sElement* target)
{
    return record.get_pmx_link().get_companies(target);
}

int SignOnDocument::get_models(OC_Document& record, sElement* target)
{
    return record.get_pmx_link().get_models(target);
}

int SignOnDocument::get_properties(OC_Document& record, sElement* object, sElement* target)
{
    return record.get_pmx_link().get_properties(object, target);
}

void SignOnDocument::refresh_dataset(OC_Document& record)
{
    record.get_pmx_link().refresh_dataset();
}

// ---- the page base ----

bool SignOnPage::isComplete() const
{
    // Qt enables Next or Finish by this answer. Either of the bits 2 and 4 is enough; with
    // neither, the user cannot go forward until set_wizard_buttons passes other flags.
    const int buttons = sheet.wizard_buttons();
    return (buttons & 2) || (buttons & 4);
}

bool SignOnPage::validatePage()
{
    // Qt calls validatePage when the user presses Next or Finish. The page answers -1 to stay, 0
    // to go on in the usual order, or the id of the page to jump to, which nextId then reads from
    // `jump`.
    const int next = OnWizardNext();
    if (next == -1)
        return false;
    jump = next;
    return true;
}

int SignOnPage::nextId() const
{
    // A stored jump wins over the fixed order. When the configuration page has answered
    // SignOnZLPage::IDD, the two pages between are passed over; with 0 the PMX page follows. The
    // last page in the order gets -1, by which Qt knows it as the final one.
    if (jump != 0)
        return jump;
    static const int order[] = {SignOnWelcomePage::IDD, SignOnConfigPage::IDD, SignOnPMXPage::IDD,
                                SignOnWFPage::IDD, SignOnZLPage::IDD};
    // The page does not store its id, so it looks itself up in the wizard. Outside a wizard the id
    // stays -1 and matches no entry of the order.
    int own = -1;
    for (const int id : wizard() ? wizard()->pageIds() : QList<int>()) {
        if (wizard()->page(id) == this)
            own = id;
    }
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        if (order[i] == own)
            return order[i + 1];
    }
    return -1;
}

void SignOnPage::cleanupPage()
{
    // Qt calls cleanupPage when the user leaves the page with Back. The old jump is dropped, so
    // that the next pass forward decides the route anew.
    jump = 0;
    OnWizardBack();
}

// ---- Welcome ----

SignOnWelcomePage::SignOnWelcomePage(SignOnPropertySheet& sheet) : SignOnPage(sheet)
{
    setTitle(QStringLiteral("Welcome to Lindral"));
    text = new QLabel(this);
    text->setObjectName(QStringLiteral("1186"));
    text->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addStretch();
    lxFileName name("signon", "bitmap", 0);
    lxPlace place(name.get_path(), keys::bitmap);
    // When loading fails the image stays null and paintEvent leaves it out.
    image.load(QString::fromStdString(place.get_path()));
}

void SignOnWelcomePage::OnSetActive()
{
    text->setText(res_text(sheet.document().IsFirstStart() ? string_ids::FirstStartWelcome
                                                           : string_ids::Welcome));
    sheet.set_wizard_buttons(SignOnPropertySheet::next_only);
}

int SignOnWelcomePage::OnWizardNext()
{
    cWaitCursor wait;
    // Loaded before the wizard moves on, because the configuration page counts the environments as
    // soon as it becomes current.
    sheet.config_page().reader().load_environments();
    return 0;
}

void SignOnWelcomePage::paintEvent(QPaintEvent* event)
{
    SignOnPage::paintEvent(event);
    if (image.isNull())
        return;
    QPainter painter(this);
    // Centred across the page at a fixed height: a page 500 wide and an image 300 wide give x =
    // 100. A wider image gets a negative x and is cut equally on both sides.
    painter.drawImage((width() - image.width()) / 2, 120, image);
}

// ---- Config ----

SignOnConfigPage::SignOnConfigPage(SignOnPropertySheet& sheet) : SignOnPage(sheet)
{
    setTitle(QStringLiteral("Tevo ERP Configuration"));
    auto* group = new QGroupBox(QStringLiteral("Select a TevoERP configuration."), this);
    list = make_list(group, 1177, "TevoERP configuration");
    auto* group_layout = new QVBoxLayout(group);
    group_layout->addWidget(list);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { selection_changed(); });
}

void SignOnConfigPage::OnSetActive()
{
    cWaitCursor wait;
    // Entering this page, also by Back from a later one, ends the present connection; OnWizardNext
    // makes a new one for the row then chosen.
    sheet.document().DisconnectBackEnd();
    sheet.document().ResetConnectionState();
    // Headings and even widths are set once, so columns the user has resized keep their widths on
    // a return, apart from the first, which is fitted to the file names each time.
    if (!columns_made) {
        columns_made = true;
        list->setColumnCount(5);
        list->setHeaderLabels({res_text(string_ids::FileName), res_text(string_ids::Environment),
                               res_text(string_ids::VersionLabel), res_text(1354), res_text(1355)});
        const int width = list->viewport()->width() / 5;
        for (int column = 0; column < 5; ++column)
            list->setColumnWidth(column, width);
    }
    {
        const QSignalBlocker quiet(list);
        list->clear();
    }

    // Without an environment there is nothing to choose: only Back stays enabled, and the Cancel
    // button reads as Close.
    if (config.get_environment_count() == 0) {
        message(string_ids::NoClientEnvironment);
        sheet.set_wizard_buttons(SignOnPropertySheet::back_only);
        sheet.setButtonText(QWizard::CancelButton, res_text(string_ids::Close));
        return;
    }
    sheet.set_wizard_buttons(SignOnPropertySheet::back_and_next);

    // Blocked until the function ends, because the loop moves the reader from row to row itself
    // and preselecting a row would call selection_changed too early. It is called once by hand at
    // the end.
    const QSignalBlocker quiet(list);
    int widest = 0;
    const QFontMetrics metrics(list->font());
    for (std::size_t e = 0; e < config.get_environment_count(); ++e) {
        // The reader answers for its current selection, so the environment and then the
        // configuration must be selected before the texts of a row are read.
        config.select_environment(e);
        for (std::size_t c = 0; c < config.get_configuration_count(); ++c) {
            config.select_configuration(c);
            const std::string file = config.get_selected_configuration();
            const std::string version = config.get_client_version();
            auto* item = new QTreeWidgetItem(list);
            item->setText(0, qs(file));
            item->setText(1, qs(config.get_environment_name()));
            item->setText(2, version.empty() ? res_text(string_ids::Unknown) : qs(version));
            item->setText(3, qs(config.get_hostname()));
            item->setText(4, qs(config.get_username()));
            item->setData(0, Qt::UserRole, static_cast<int>(c));
            widest = std::max(widest, metrics.horizontalAdvance(qs(file)));
            // The item was just appended, so its row is the count less one. If several files count
            // as default, the last one listed is selected.
            if (config.is_default_configuration(file))
                row_to_select = list->topLevelItemCount() - 1;
        }
    }
    list->setColumnWidth(0, widest + 10);
    if (row_to_select >= 0) {
        QTreeWidgetItem* item = list->topLevelItem(row_to_select);
        list->setCurrentItem(item);
        item->setSelected(true);
        list->scrollToItem(item);
    }
    // The reader follows the row shown as selected, not the last one listed.
    selection_changed();
}

void SignOnConfigPage::selection_changed()
{
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    // The row's texts, not its number, lead back to the configuration. The environment comes
    // first, as configurations are chosen within it. Each view points into a temporary string that
    // lives only until the end of its statement.
    config.select_environment(std::string_view(selected.front()->text(1).toStdString()));
    config.select_configuration(std::string_view(selected.front()->text(0).toStdString()));
}

int SignOnConfigPage::OnWizardNext()
{
    SignOnDocument& document = sheet.document();
    // Checked before anything is written, so a refused client version leaves the record's settings
    // as they were. The -1 keeps the user on this page.
    if (!CheckClientVersion(config.get_client_version())) {
        document.ResetConnectionState();
        forget_row();
        return -1;
    }
    OC_Document& record = sheet.record();
    sElement* dataset = dataset_of(record);
    // Host and environment go into the data set as well as into the connection; the process-model
    // queries use the first, ConnectBackEnd the second.
    set_attribute(dataset, keys::system, config.get_hostname());
    set_attribute(dataset, tevo_env_key(), config.get_tse());
    sElement* connection = connection_of(record);
    set_attribute(connection, keys::tevo_host_name, config.get_hostname());
    set_attribute(connection, keys::tevo_tse, config.get_tse());
    set_attribute(connection, keys::tevo_tshell, config.get_tshell());
    set_attribute(connection, keys::tevo_command, config.get_command());
    set_attribute(connection, keys::twc, config.get_class_name());
    set_attribute(connection, keys::tw_version, config.get_client_version());
    set_attribute(connection, keys::tw_filename, get_registered_client_path(config.get_class_id()));
    set_attribute(connection, keys::twc_filename, to_unc_path(config.get_configuration_path()));
    set_attribute(connection, keys::twc_clsid, config.get_class_id());

    // The connection is made from the settings just written, so they must be complete by now. The
    // questions about options and user below need the link this opens.
    if (!document.ConnectBackEnd()) {
        document.ResetConnectionState();
        forget_row();
        return -1;
    }
    const std::string options = document.get_startup_options(record);
    // Kept in the record because the later pages read the options from there through the sheet.
    set_attribute(settings(record, types::sct, {types::general, types::user_startup_options}),
                  keys::user_startup_options, options);
    if (options.empty())
        message(string_ids::NoStartupOptions);
    // The options choose the route: with neither code the wizard jumps to the last page, and empty
    // options end there too after the warning. "PB" alone leads to the PMX page and then the last
    // one; "WLH" adds the worklist page between them.
    if (!has(options, "PB") && !has(options, "WLH"))
        return SignOnZLPage::IDD;
    const std::string user = document.get_user(record);
    set_attribute(dataset, keys::user, user);
    set_attribute(connection, keys::tevo_user_name, user);
    return 0;
}

// ---- PMX ----

SignOnPMXPage::SignOnPMXPage(SignOnPropertySheet& sheet) : SignOnPage(sheet)
{
    setTitle(QStringLiteral("Process Matrix Exchange Configuration"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Select a company and a related PMX model."), this));
    company_label = new QLabel(QStringLiteral("Company"), this);
    company_label->setObjectName(QStringLiteral("1236"));
    companies = make_list(this, 1159, "Company");
    model_label = new QLabel(QStringLiteral("PMX Model"), this);
    model_label->setObjectName(QStringLiteral("1237"));
    models = make_list(this, 1161, "PMX Model");
    layout->addWidget(company_label);
    layout->addWidget(companies);
    layout->addWidget(model_label);
    layout->addWidget(models);
    connect(companies, &QTreeWidget::itemSelectionChanged, this, [this] { company_changed(); });
    connect(models, &QTreeWidget::itemSelectionChanged, this, [this] { model_changed(); });
}

SignOnPMXPage::~SignOnPMXPage() = default;

void SignOnPMXPage::OnSetActive()
{
    OC_Document& record = sheet.record();
    // The companies are asked for once per visit from the configuration page. Coming back from a
    // later page reuses them, while OnWizardBack resets the flag so that a new connection is asked
    // again.
    if (!lists_made) {
        lists_made = true;
        const int width = companies->viewport()->width();
        companies->clear();
        companies->setColumnCount(2);
        companies->setHeaderLabels({res_text(string_ids::Id), res_text(string_ids::Description)});
        companies->setColumnWidth(0, width / 5);
        companies->setColumnWidth(1, width - width / 5);
        models->clear();
        set_model_columns(models);

        sElement* dataset = dataset_of(record);
        // Blanked so that values from an earlier sign-on do not remain when the user goes on
        // without choosing a model.
        for (const sKey& key :
             {keys::company, keys::model, keys::version, keys::optimization_phase})
            set_attribute(dataset, key, "");
        companies_element = std::make_unique<sElement>(types::companies);
        sheet.document().get_companies(record, companies_element.get());
        if (sElement* pmx = settings(record, types::sct, {types::pmx}))
            static_cast<void>(pmx->insert(companies_element.get()));
    }

    // Keeps company_changed and model_changed from running while the rows are replaced.
    const QSignalBlocker quiet_companies(companies);
    const QSignalBlocker quiet_models(models);
    companies->clear();
    models->clear();
    if (companies_element && companies_element->get_n_members() > 0) {
        list_members(companies, *companies_element, types::company, {keys::id, keys::description});
        // Next stays disabled until a model is selected; model_changed then enables it.
        sheet.set_wizard_buttons(SignOnPropertySheet::back_only);
    } else {
        // Without companies nothing can be selected, so Next is enabled at once and the user can
        // go on without a model.
        company_label->clear();
        model_label->clear();
        fill_not_available(companies, string_ids::Company);
        fill_not_available(models, string_ids::ModelLabel);
        sheet.set_wizard_buttons(SignOnPropertySheet::back_and_next);
    }
    SetStatusPaneTextId(status_pane::message, string_ids::Ready);
}

void SignOnPMXPage::not_available(QTreeWidget* list, QLabel* label, unsigned title)
{
    label->clear();
    fill_not_available(list, title);
    // With no models to select, model_changed could not enable Next, so it is done here.
    sheet.set_wizard_buttons(SignOnPropertySheet::back_and_next);
    SetStatusPaneTextId(status_pane::message, string_ids::Ready);
}

void SignOnPMXPage::company_changed()
{
    cWaitCursor wait;
    // Dropped before the early return, so that an empty selection or the "Not Available" row
    // counts as no company.
    selected_company = nullptr;
    const QList<QTreeWidgetItem*> rows = companies->selectedItems();
    if (rows.isEmpty() || rows.front()->text(0) == res_text(string_ids::NotAvailable))
        return;
    // Clearing the list must not run model_changed, so the selected model is reset by hand below.
    const QSignalBlocker quiet(models);
    models->clear();
    selected_model = nullptr;
    const int index = rows.front()->data(0, Qt::UserRole).toInt();
    selected_company = companies_element->get_member(index);
    OC_Document& record = sheet.record();
    sElement* dataset = dataset_of(record);
    // Written before get_models is called, because that query is about the company named in the
    // data set.
    set_attribute(dataset, keys::company, text_of(selected_company, keys::id));
    set_attribute(dataset, keys::company_description, text_of(selected_company, keys::description));

    // One query per company: choosing it again takes the stored answer. A failed query is stored
    // as null and is not repeated until OnWizardBack empties the cache.
    auto cached = cache.find(selected_company);
    if (cached == cache.end()) {
        auto fetched = std::make_unique<sElement>(types::models);
        if (sheet.document().get_models(record, fetched.get()) != 0)
            fetched.reset();
        cached = cache.emplace(selected_company, std::move(fetched)).first;
    }
    company_models = cached->second.get();

    // Members of other types do not count. A null answer and one without a model both end in the
    // "Not Available" row.
    bool any = false;
    for (int i = 0; company_models && i < company_models->get_n_members(); ++i)
        any = any || company_models->get_member(i)->is_of_type(types::model);
    if (!any) {
        not_available(models, model_label, string_ids::ModelLabel);
        return;
    }
    // The "Not Available" row had cut the list to one column, so the three columns are restored
    // for a company that has models.
    if (models->columnCount() < 3)
        set_model_columns(models);
    list_members(models, *company_models, types::model,
                 {keys::model, keys::version, keys::optimization_phase});
}

void SignOnPMXPage::model_changed()
{
    const QList<QTreeWidgetItem*> rows = models->selectedItems();
    if (rows.isEmpty()) {
        selected_model = nullptr;
        return;
    }
    if (rows.front()->text(0) == res_text(string_ids::NotAvailable) || !company_models)
        return;
    // The row carries the member's index in company_models, as stored by list_members.
    selected_model = company_models->get_member(rows.front()->data(0, Qt::UserRole).toInt());
    sheet.set_wizard_buttons(SignOnPropertySheet::back_and_next);
}

int SignOnPMXPage::OnWizardNext()
{
    OC_Document& record = sheet.record();
    // The full set is written only when both a company and a model are chosen.
    if (selected_company && selected_model) {
        sElement* dataset = dataset_of(record);
        set_attribute(dataset, keys::company, text_of(selected_company, keys::id));
        set_attribute(dataset, keys::company_description,
                      text_of(selected_company, keys::description));
        for (const sKey& key : {keys::model, keys::version, keys::optimization_phase})
            set_attribute(dataset, key, text_of(selected_model, key));
        set_attribute(dataset, keys::model_description, text_of(selected_model, keys::description));
        set_attribute(dataset, keys::version_description,
                      text_of(selected_model, keys::version_description));
        set_attribute(dataset, keys::phase_description,
                      text_of(selected_model, keys::phase_description));
        // Comes after the last attribute, since the link is to send the data set as it now stands.
        sheet.document().refresh_dataset(record);
    }
    // Without "WLH" the worklist page is passed over.
    if (!has(sheet.startup_options(), "WLH"))
        return SignOnZLPage::IDD;
    return 0;
}

void SignOnPMXPage::OnWizardBack()
{
    // The cache keys and the selected pointers refer to elements released here, so all of them are
    // dropped together. The configuration page may next connect to another system, whose companies
    // must then be fetched anew.
    cache.clear();
    companies_element.reset();
    selected_company = nullptr;
    selected_model = nullptr;
    company_models = nullptr;
    lists_made = false;
}

// ---- WF ----

SignOnWFPage::SignOnWFPage(SignOnPropertySheet& sheet) : SignOnPage(sheet)
{
    setTitle(QStringLiteral("Worklist Browser Configuration"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Enter your Worklist Browser login and password."), this));
    server = add_labelled_edit(this, layout, 1231, "&Server:");
    user = add_labelled_edit(this, layout, 1233, "&User name:");
    layout->addStretch();
    connect(server, &QLineEdit::textChanged, this, [this] { edits_changed(); });
    connect(user, &QLineEdit::textChanged, this, [this] { edits_changed(); });
}

void SignOnWFPage::OnSetActive()
{
    OC_Document& record = sheet.record();
    const sElement* connection = connection_of(record);
    // The fields are filled without running edits_changed halfway; it is called once at the end,
    // when both texts are in place.
    const QSignalBlocker quiet_server(server);
    const QSignalBlocker quiet_user(user);
    sheet.set_wizard_buttons(SignOnPropertySheet::back_only);
    server->setText(qs(text_of(connection, keys::tevo_host_name)));

    sElement asked(types::user);
    set_attribute(&asked, keys::id, text_of(connection, keys::tevo_user_name));
    sElement properties(types::properties);
    // The result is not looked at; what counts is whether an "Employee" property with a code can
    // be found in what arrived.
    sheet.document().get_properties(record, &asked, &properties);
    const sElement* employee = find_property(&properties, "Employee");
    const std::string code =
        employee ? std::string(without_leading_blanks(text_of(employee, keys::code), " "))
                 : std::string();
    if (!code.empty()) {
        user->setText(qs(code));
        // A code from the back end is fixed, so the field is locked. Without one, the connection's
        // user name is offered and may be edited.
        user->setReadOnly(true);
    } else {
        user->setText(qs(text_of(connection, keys::tevo_user_name)));
        user->setReadOnly(false);
        // Back sets the flag and Next clears it, so the message does not come up when the user
        // returns here from the page after this one.
        if (warn)
            message(string_ids::NoValidPmxModel);
    }
    edits_changed();
}

void SignOnWFPage::edits_changed()
{
    // Next needs both fields filled; the check runs on each change of either text.
    sheet.set_wizard_buttons(!server->text().isEmpty() && !user->text().isEmpty()
                                 ? SignOnPropertySheet::back_and_next
                                 : SignOnPropertySheet::back_only);
}

void SignOnWFPage::OnWizardBack()
{
    warn = true;
}

int SignOnWFPage::OnWizardNext()
{
    warn = false;
    sElement* workflow = settings(sheet.record(), types::sct, {types::workflow});
    set_attribute(workflow, keys::tevo_host_name, server->text().toStdString());
    set_attribute(workflow, keys::tevo_user_name, user->text().toStdString());
    // The page has no password field: an empty password and a save flag of 0 replace what the
    // settings held.
    set_attribute(workflow, keys::password, "");
    set_attribute(workflow, keys::save_password, sValue(0));
    return 0;
}

// ---- ZL ----

SignOnZLPage::SignOnZLPage(SignOnPropertySheet& sheet) : SignOnPage(sheet)
{
    setTitle(QStringLiteral("Pull-and-Link Configuration"));
    auto* layout = new QVBoxLayout(this);
    enable = new QCheckBox(QStringLiteral("&Enable Pull-and-Link"), this);
    enable->setObjectName(QStringLiteral("1197"));
    layout->addWidget(enable);
    host = add_labelled_edit(this, layout, 1137, "&Host");
    port = add_labelled_edit(this, layout, 1138, "&Port");
    user = add_labelled_edit(this, layout, 1190, "&User");
    auto* group = new QGroupBox(QStringLiteral("On Activate"), this);
    web_page = new QRadioButton(QStringLiteral("&Start as &Web Page"), group);
    web_page->setObjectName(QStringLiteral("1195"));
    tevo_session = new QRadioButton(QStringLiteral("Start as &Tevo Session"), group);
    tevo_session->setObjectName(QStringLiteral("1196"));
    auto* group_layout = new QVBoxLayout(group);
    group_layout->addWidget(web_page);
    group_layout->addWidget(tevo_session);
    layout->addWidget(group);
    layout->addStretch();
    // Checked before any address is known, so one of the two modes is chosen from the start.
    web_page->setChecked(true);
    // `clicked` comes only from the user, not from setChecked, so update_controls can change the
    // box itself without being called again.
    connect(enable, &QCheckBox::clicked, this, [this] { update_controls(); });
    connect(host, &QLineEdit::textChanged, this, [this] { address_changed(); });
    connect(port, &QLineEdit::textChanged, this, [this] { address_changed(); });
}

void SignOnZLPage::OnSetActive()
{
    const InstalledControls& controls = installed_controls().get();
    // Ticked on entry only when both controls are usable.
    enable->setChecked(controls.navigator_usable && controls.browser_usable);
    OC_Document& record = sheet.record();
    // Read before update_controls, which compares the fields with these values and may copy them
    // into the fields.
    navigator_host = record.get_navigator_host();
    navigator_port = record.get_navigator_port();
    update_controls();
    if (!navigator_host.empty() && !navigator_port.empty()) {
        // While the box is ticked, each change of text runs address_changed. Once both fields
        // match the recorded address, the choice of mode is open.
        host->setText(qs(navigator_host));
        port->setText(qs(navigator_port));
    }
    sheet.set_wizard_buttons(SignOnPropertySheet::back_and_finish);
}

bool SignOnZLPage::may_choose_mode() const
{
    // The mode can be chosen only for exactly the address the record supplied: with "nav"
    // recorded, typing "nav1" closes the choice, and restoring the text opens it again. If the
    // record lacks the host or the port, it stays closed.
    return !navigator_host.empty() && !navigator_port.empty() && enable->isChecked() &&
           host->text().toStdString() == navigator_host &&
           port->text().toStdString() == navigator_port;
}

void SignOnZLPage::update_controls()
{
    // Clearing the tick discards what was typed and shows the recorded address again.
    if (!enable->isChecked()) {
        const QSignalBlocker quiet_host(host);
        const QSignalBlocker quiet_port(port);
        host->setText(qs(navigator_host));
        port->setText(qs(navigator_port));
    }
    const InstalledControls& controls = installed_controls().get();
    // Must come before `on` is read, so that a missing control also disables the fields and both
    // mode buttons.
    if (!controls.navigator_usable || !controls.browser_usable) {
        enable->setEnabled(false);
        enable->setChecked(false);
    }
    const bool on = enable->isChecked();
    host->setEnabled(on);
    port->setEnabled(on);
    user->setEnabled(on);
    if (on) {
        const bool choose = may_choose_mode();
        web_page->setEnabled(choose);
        tevo_session->setEnabled(choose);
        // Where no choice is allowed the mode falls back to the web page, so a session picked
        // earlier is not stored by OnWizardNext.
        if (!choose)
            web_page->setChecked(true);
    } else {
        web_page->setEnabled(false);
        tevo_session->setEnabled(false);
    }
}

void SignOnZLPage::address_changed()
{
    // While the box is not ticked, update_controls has disabled the mode buttons; going on could
    // enable them again.
    if (!enable->isChecked())
        return;
    const bool choose = may_choose_mode();
    if (!choose)
        web_page->setChecked(true);
    web_page->setEnabled(choose);
    tevo_session->setEnabled(choose);
}

int SignOnZLPage::OnWizardNext()
{
    OC_Document& record = sheet.record();
    sElement* gct_tdn = settings(record, types::gct, {types::tdn});
    sElement* sct_tdn = settings(record, types::sct, {types::tdn});
    // The tick, the user and the mode go under gct, the address under sct. The mode is stored as 0
    // for the web page and 1 for the session.
    set_attribute(gct_tdn, keys::enabled, sValue(enable->isChecked() ? 1 : 0));
    set_attribute(sct_tdn, keys::server, host->text().toStdString());
    set_attribute(sct_tdn, keys::port, port->text().toStdString());
    set_attribute(gct_tdn, keys::user, user->text().toStdString());
    set_attribute(gct_tdn, keys::mode, sValue(web_page->isChecked() ? 0 : 1));
    sheet.document().AddToRecentFileList(record.get_path_name());
    const std::string options = sheet.startup_options();
    // With neither option granted the list view is set to hidden; otherwise its setting is left
    // alone.
    if (!has(options, "PB") && !has(options, "WLH"))
        set_attribute(settings(record, types::gct, {types::list_view}), keys::visible, sValue(0));
    return 0;
}

// ---- the sheet ----

bool SignOnPropertySheet::closing = false;

SignOnPropertySheet::SignOnPropertySheet(const std::string& caption, QWidget* parent,
                                         int selected_page, OC_Document& record,
                                         SignOnDocument& document)
    : QWizard(parent), doc_record(record), doc(document)
{
    setWindowTitle(qs(caption));
    // Shows the question-mark button in the title bar; event() answers it with the help topic.
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    setOption(QWizard::NoBackButtonOnStartPage, false);
    config = new SignOnConfigPage(*this);
    welcome = new SignOnWelcomePage(*this);
    pmx = new SignOnPMXPage(*this);
    wf = new SignOnWFPage(*this);
    zl = new SignOnZLPage(*this);
    setPage(SignOnWelcomePage::IDD, welcome);
    setPage(SignOnConfigPage::IDD, config);
    setPage(SignOnPMXPage::IDD, pmx);
    setPage(SignOnWFPage::IDD, wf);
    setPage(SignOnZLPage::IDD, zl);
    static const int order[] = {SignOnWelcomePage::IDD, SignOnConfigPage::IDD, SignOnPMXPage::IDD,
                                SignOnWFPage::IDD, SignOnZLPage::IDD};
    // Positions 0 to 4 follow the order above; any other number, such as -1 or 7, starts at the
    // welcome page.
    setStartId(order[selected_page >= 0 && selected_page < 5 ? selected_page : 0]);
    // Each change of page leads to OnSetActive through this connection.
    connect(this, &QWizard::currentIdChanged, this, [this](int id) { page_changed(id); });

    // Taken before a page can change the settings; restore_on_cancel writes these values back. Of
    // the data set only the attributes are kept, not its members.
    saved_prog_id = text_of(connection_of(record), keys::twc);
    saved_dataset = std::make_unique<sElement>(types::dataset);
    if (const sElement* dataset = dataset_of(record)) {
        for (int i = 0; i < dataset->get_n_attrs(); ++i) {
            const sAttribute* attribute = dataset->get_attr(i);
            set_attribute(saved_dataset.get(), attribute->get_key(), attribute->get_value());
        }
    }
}

SignOnPropertySheet::~SignOnPropertySheet()
{
    // Removing pages can change the current page, and page_changed must not activate pages that
    // are being taken down. The flag is static, so it holds for every sheet while one is
    // destroyed.
    closing = true;
    for (const int id : pageIds()) {
        // Fetched before removePage, after which the id no longer leads to the page. removePage
        // does not delete it, so that is done here, while the sheet's members that the page refers
        // to still exist.
        QWizardPage* gone = page(id);
        removePage(id);
        delete gone;
    }
    closing = false;
}

int SignOnPropertySheet::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void SignOnPropertySheet::page_changed(int id)
{
    if (closing)
        return;
    // An id without a page gives null, and nothing is activated.
    if (auto* current = dynamic_cast<SignOnPage*>(page(id)))
        current->OnSetActive();
}

void SignOnPropertySheet::set_wizard_buttons(int flags)
{
    // Stored before the signal, because completeChanged makes Qt ask isComplete, which reads these
    // flags.
    buttons = flags;
    if (auto* current = dynamic_cast<SignOnPage*>(currentPage()))
        emit current->completeChanged();
}

std::string SignOnPropertySheet::startup_options()
{
    // Read from the record at each call, so the pages see what the configuration page stored last.
    return text_of(settings(doc_record, types::sct, {types::general, types::user_startup_options}),
                   keys::user_startup_options);
}

void SignOnPropertySheet::restore_on_cancel()
{
    // If the connection had no class name when the sheet opened, neither it nor the data set is
    // put back.
    if (!saved_prog_id.empty()) {
        set_attribute(connection_of(doc_record), keys::twc, saved_prog_id);
        if (sElement* dataset = dataset_of(doc_record)) {
            for (int i = 0; i < saved_dataset->get_n_attrs(); ++i) {
                const sAttribute* attribute = saved_dataset->get_attr(i);
                set_attribute(dataset, attribute->get_key(), attribute->get_value());
            }
        }
    }
    // When exactly one document exists, cancelling also leaves no document active.
    if (ObjectCore::exists() && ObjectCore::instance().get_document_count() == 1)
        ObjectCore::instance().activate_document(nullptr);
}

// Cancel, Escape and the close box all arrive here. The settings are put back before the base
// class ends the modal run, so DoModal's caller finds them restored.
void SignOnPropertySheet::reject()
{
    // The welcome page has nothing of its own to put back.
    if (currentId() != SignOnWelcomePage::IDD)
        restore_on_cancel();
    QWizard::reject();
}

bool SignOnPropertySheet::event(QEvent* event)
{
    if (event->type() == QEvent::EnterWhatsThisMode) {
        // The same topic as for F1.
        show_help_topic(25);
        return true;
    }
    return QWizard::event(event);
}

void SignOnPropertySheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        show_help_topic(25);
        // The key is used up here and does not reach the base class.
        return;
    }
    QWizard::keyPressEvent(event);
}
