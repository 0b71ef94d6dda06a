// The sign-on wizard as the user drives it: the real QWizard (offscreen) over a real document
// record with its settings, the installed environments with their configuration files, and a
// document whose back end answers from the test.
#include <dialogs/HelpTopic.h>
#include <dialogs/SignOnDocument.h>
#include <dialogs/SignOnPropertySheet.h>

#include <backend/EnvironmentCheck.h>
#include <model/bus/Vocabulary.h>
#include <model/places/lxPlace.h>
#include <shell/help/HelpSystem.h>
#include <shell/help/HelpWindow.h>
#include <shell/help/UiLanguage.h>

#include <kesto/sElement.h>

#include <platform/Prompt.h>

#include <support/BackendStandinFixture.h>
#include <support/EnvironmentFake.h>
#include <support/ObjectCoreTestKit.h>
#include <support/PromptRecorder.h>

#include <backend/Tevo5Link.h>

#include <platform/AppProfile.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The insert is checked in a void helper because ASSERT_EQ needs a function without a return
// value, and the overrides that build answers return int. A failure leaves this helper but not its
// caller.
void add_child(sElement* parent, sElement* child)
{
    ASSERT_EQ(parent->insert(child), 0);
}

// Nothing here deletes the new element: each caller hands it straight to add_child(). The
// set_value() results are dropped, so a rejected value would show up later as a wrong text and not
// at this point.
sElement* make(const char* type, std::initializer_list<std::pair<const char*, const char*>> values)
{
    auto* element = new sElement(sType(type));
    for (const auto& [key, value] : values)
        static_cast<void>(element->set_value(sKey(key), sValue(value)));
    return element;
}

// The workplace document with a back end that answers from its fields.
class TestDocument : public SignOnDocument
{
public:
    // The overrides note themselves in `calls` in the order they run, since tests compare the
    // whole sequence and not just whether a call took place.
    void DisconnectBackEnd() override { calls.push_back("disconnect"); }
    void ResetConnectionState() override { calls.push_back("reset"); }
    bool ConnectBackEnd() override
    {
        // Noted before the answer is given, so that a refused connection leaves its "connect" in
        // the list too.
        calls.push_back("connect");
        return connects;
    }
    bool IsFirstStart() override { return first_start; }
    void AddToRecentFileList(const std::string& path) override { recent.push_back(path); }

    std::string get_startup_options(OC_Document& record) override
    {
        // With ask_back_end set, the real SignOnDocument code reads the options by way of the
        // record. Otherwise the test's text is returned and no ERP link is needed.
        return ask_back_end ? SignOnDocument::get_startup_options(record) : options;
    }
    std::string get_user(OC_Document&) override { return "jdoe"; }
    int get_companies(OC_Document&, sElement* target) override
    {
        calls.push_back("companies");
        // The descriptions are passed on untrimmed. The blank in " Tevo Inc" lets a test tell the
        // trimmed list text from the stored value.
        for (const auto& [id, description] : companies)
            add_child(target,
                      make("company", {{"id", id.c_str()}, {"description", description.c_str()}}));
        return 0;
    }
    int get_models(OC_Document& record, sElement* target) override
    {
        // The company comes from the record's data set and not from a parameter, so the sheet must
        // have written the selected company there before it asks. The noted text, such as "models
        // 1", shows which company it was.
        const std::string company = record.get_dataset_value(keys::company);
        calls.push_back("models " + company);
        // Company 99 makes the request fail, which the model list has to show as a row of its own.
        if (company == "99")
            return -1;
        add_child(target, make("model", {{"model", " M1"},
                                         {"version", "3"},
                                         {"optimization.phase", "2"},
                                         {"description", "Model one"},
                                         {"version.description", "Third"},
                                         {"phase.description", "Second"}}));
        return 0;
    }
    int get_properties(OC_Document&, sElement* object, sElement* target) override
    {
        // The id of the object asked about is noted, so that a test can check that the lookup was
        // made for the user from get_user().
        calls.push_back("properties " + std::string(object->get_value(keys::id).get_string()));
        // The employee code lies two levels down: a "properties" group in the target, and in it a
        // property labelled "Employee". With an empty `employee` the target stays empty although
        // the call still succeeds.
        if (!employee.empty()) {
            sElement* group = make("properties", {});
            add_child(target, group);
            add_child(group, make("property", {{"label", "Employee"}, {"code", employee.c_str()}}));
        }
        return 0;
    }
    void refresh_dataset(OC_Document&) override { calls.push_back("refresh"); }

    bool connects = true;
    bool first_start = true;
    bool ask_back_end = false; // the options come from the record's ERP link, not `options`
    std::string options = "MB";
    std::vector<std::pair<std::string, std::string>> companies{{"1", " Tevo Inc"},
                                                               {"99", "No models"}};
    std::string employee;
    std::vector<std::string> calls;
    std::vector<std::string> recent;
};

// Holds one open record and what the wizard reads around it: the installed controls, the
// environments, the links and the recorded prompts. A test adds its environments and sets the
// document's answers first, then opens the sheet, and last compares the record's settings with
// what was chosen.
class SignOnPropertySheetTest : public core_test::CoreFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before a record is opened, and TearDown() runs it last.
        core_test::CoreFixture::SetUp();
        InstalledControls controls;
        controls.browser_usable = true;
        controls.navigator_usable = true;
        installed_controls().install(controls);
        // The service gets the address of a fixture member, so TearDown() has to withdraw it
        // before that member is destroyed.
        installed_environment().install(&environments);
        // The record starts with an old class name, company 7 and model OLD, so that tests can
        // tell written, emptied and restored values apart.
        record = open_record(1);
        // The Pull-and-Link page shows this address in two fields: "nav.example" as the host and
        // "8080" as the port.
        links.server = "nav.example:8080";
        record->set_links(&links);
        set(connection(), keys::twc, "Tevo.Application.old");
        set(dataset(), keys::company, "7");
        set(dataset(), keys::model, "OLD");
    }

    void TearDown() override
    {
        // Withdrawn while `environments` still exists, so that the service is not left with a
        // dangling pointer.
        installed_environment().install(nullptr);
        installed_controls().install({});
        core_test::CoreFixture::TearDown();
    }

    // An environment with configurations of the given names (the first its default).
    ClientEnvironment& add_environment(const std::string& name, const std::string& version,
                                       std::vector<std::string> files)
    {
        // Each file's values are built from its name and its environment's. For "test.twc" in
        // "Prod" they are host-test.twc, user-test.twc, /tse/Prod and Tevo.Application.test.twc,
        // so a test can see which row was taken. The class id is the same for every file. The
        // folder has to exist before the files are written.
        ClientEnvironment environment;
        environment.name = name;
        environment.client_version = version;
        environment.storage_path = top + "/" + name;
        std::filesystem::create_directories(environment.storage_path);
        for (const std::string& file : files)
            write_file(environment.storage_path + "/" + file,
                       "[Remote]\nhostname=host-" + file + "\nusername=user-" + file +
                           "\n[ApplicationServer]\ntse=/tse/" + name +
                           "\ntshell=sh6\ncommand=rx\n"
                           "[Automation]\nclassName=Tevo.Application." +
                           file + "\nclassId={11111111-2222-3333-4444-555555555555}\n");
        // Must come before the move in the next line, after which `files` may no longer be read
        // for its first name.
        environment.default_configuration = files.empty() ? "" : files.front();
        environment.configuration_files = std::move(files);
        // The result refers to the stored environment, so a default changed through it is the one
        // the wizard sees.
        return environments.add(std::move(environment));
    }

    sElement* connection()
    {
        // Looked up on each call and not kept, so that a test reads what the record holds at that
        // moment, also after Cancel has put settings back.
        return record->get_settings(types::sct, {types::erp, types::TevoConnection});
    }
    sElement* dataset() { return record->get_settings(types::sct, {types::pmx, types::dataset}); }
    static void set(sElement* element, const sKey& key, const char* value)
    {
        static_cast<void>(element->set_value(key, sValue(value)));
    }
    static std::string value(const sElement* element, const char* key)
    {
        return element->get_value(sKey(key)).get_string();
    }
    static long number(const sElement* element, const char* key)
    {
        return element->get_value(sKey(key)).get_long();
    }

    template <class T> static T* child(SignOnPropertySheet& sheet, const char* id)
    {
        // The controls carry their numeric ids as object names. An id that is not found is
        // reported with its text by EXPECT_NE, as ASSERT_NE cannot be used in a function that
        // returns a value.
        T* found = sheet.findChild<T*>(QString::fromLatin1(id));
        EXPECT_NE(found, nullptr) << id;
        return found;
    }

    static bool next_enabled(SignOnPropertySheet& sheet)
    {
        // Reads the button the user sees, which QWizard enables from the current page's
        // completeness. Calling next() on the sheet goes past this button, so tests check the two
        // separately.
        return sheet.button(QWizard::NextButton)->isEnabled();
    }

    static void select_row(QTreeWidget* list, int row)
    {
        // Changing the current item sends the list's signals as a choice by the user would, so the
        // page reacts to it. Rows count from 0.
        list->setCurrentItem(list->topLevelItem(row));
    }

    std::unique_ptr<SignOnPropertySheet> make_sheet()
    {
        auto sheet =
            std::make_unique<SignOnPropertySheet>("Sign on Wizard", nullptr, 0, *record, document);
        // QWizard enters its first page when it is shown. Until then it has no current page, and
        // next() would have nothing to start from.
        sheet->show();
        return sheet;
    }

    // Walks from the welcome page onto the Config page.
    std::unique_ptr<SignOnPropertySheet> sheet_on_config()
    {
        // Needs the environments to be in place already, as the Config page lists them and picks a
        // default.
        auto sheet = make_sheet();
        EXPECT_EQ(sheet->currentId(), SignOnWelcomePage::IDD);
        sheet->next();
        EXPECT_EQ(sheet->currentId(), SignOnConfigPage::IDD);
        return sheet;
    }

    EnvironmentFake environments;
    OC_Document* record = nullptr;
    core_test::Links links;
    TestDocument document;
    PromptRecorder prompts;
};

} // namespace

// With "MB" as the only option, Next on the Config page leads past the process browser and
// worklist pages.
TEST_F(SignOnPropertySheetTest, MenuBrowserOnlyGoesStraightToPullAndLinkAndHidesTheList)
{
    add_environment("Prod", "T5", {"prod.twc", "test.twc"});
    auto sheet = sheet_on_config();
    auto* rows = child<QTreeWidget>(*sheet, "1177");
    ASSERT_EQ(rows->topLevelItemCount(), 2);
    // The first file given to add_environment() is the default, so it is selected before the user
    // does anything.
    EXPECT_EQ(rows->currentItem()->text(0), "prod.twc");
    EXPECT_EQ(rows->topLevelItem(1)->text(3), "host-test.twc");
    EXPECT_EQ(rows->topLevelItem(1)->text(4), "user-test.twc");
    // By the time the Config page shows, the old connection has been dropped and its state reset.
    // There is no "connect" yet, since that waits for Next.
    EXPECT_EQ(document.calls, (std::vector<std::string>{"disconnect", "reset"}));
    // The second row is taken so that the values checked below cannot come from the preselected
    // default.
    select_row(rows, 1);

    sheet->next();
    ASSERT_EQ(sheet->currentId(), SignOnZLPage::IDD);
    EXPECT_EQ(value(connection(), "twc"), "Tevo.Application.test.twc");
    EXPECT_EQ(value(connection(), "tevo_host_name"), "host-test.twc");
    EXPECT_EQ(value(connection(), "tevo_tse"), "/tse/Prod");
    EXPECT_EQ(value(connection(), "tevo_tshell"), "sh6");
    EXPECT_EQ(value(connection(), "tevo_command"), "rx");
    EXPECT_EQ(value(connection(), "tw_version"), "T5");
    EXPECT_EQ(value(connection(), "twc_filename"), top + "/Prod/test.twc");
    EXPECT_EQ(value(connection(), "twc_clsid"), "{11111111-2222-3333-4444-555555555555}");
    // The data set gets the host and the environment path as well, under keys of its own.
    EXPECT_EQ(value(dataset(), "system"), "host-test.twc");
    EXPECT_EQ(value(dataset(), "tevo.env"), "/tse/Prod");
    EXPECT_EQ(value(record->get_settings(types::sct, {types::general, types::user_startup_options}),
                    "user.startup.options"),
              "MB");

    // Returning and taking Next once more has to lead to the same page, with the selection still
    // in place.
    sheet->back();
    EXPECT_EQ(sheet->currentId(), SignOnConfigPage::IDD);
    sheet->next();
    ASSERT_EQ(sheet->currentId(), SignOnZLPage::IDD);
    sheet->button(QWizard::FinishButton)->click();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    // Finishing without "PB" among the options hides the list view. The process browser test
    // checks the opposite case.
    EXPECT_EQ(number(record->get_settings(types::gct, {types::list_view}), "visible"), 0);
    EXPECT_EQ(document.recent, std::vector<std::string>{record->get_path_name()});
    EXPECT_TRUE(prompts.texts.empty());
}

// Checks the names that assistive tools read, and that Alt with a label's letter moves the focus
// to the field beside it.
TEST_F(SignOnPropertySheetTest, ListsAndFieldsAreNamedAndTheLabelsMnemonicsReachTheirFields)
{
    add_environment("Prod", "T5", {"prod.twc"});
    auto sheet = sheet_on_config();
    EXPECT_EQ(child<QTreeWidget>(*sheet, "1177")->accessibleName(), "TevoERP configuration");
    sheet->next();
    ASSERT_EQ(sheet->currentId(), SignOnZLPage::IDD);
    auto* enable = child<QCheckBox>(*sheet, "1197");
    // The address fields are usable only while this box is checked, and a disabled field cannot
    // take the focus.
    if (!enable->isChecked())
        enable->click();
    // Qt delivers shortcuts, mnemonics among them, within the active window, and offscreen no
    // window manager activates one.
    QApplication::setActiveWindow(sheet.get());
    sheet->activateWindow();
    const struct
    {
        const char* id;
        const char* name;
        Qt::Key mnemonic;
    } fields[] = {
        {"1137", "Host", Qt::Key_H}, {"1138", "Port", Qt::Key_P}, {"1190", "User", Qt::Key_U}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.name);
        auto* field = child<QLineEdit>(*sheet, f.id);
        EXPECT_EQ(field->accessibleName(), f.name);
        ASSERT_TRUE(field->isEnabled());
        // The focus is moved away before each key, so that the field can have it only because of
        // the mnemonic and not from an earlier pass.
        sheet->button(QWizard::BackButton)->setFocus();
        QTest::keyClick(sheet.get(), f.mnemonic, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), field);
    }
}

TEST_F(SignOnPropertySheetTest, ProcessBrowserPagesWriteTheDataSet)
{
    add_environment("Prod", "T5", {"prod.twc"});
    document.options = "PB;MB";
    // Read before the wizard opens, as the value to compare with after Finish.
    const long visible_before =
        number(record->get_settings(types::gct, {types::list_view}), "visible");
    auto sheet = sheet_on_config();
    sheet->next();
    ASSERT_EQ(sheet->currentId(), SignOnPMXPage::IDD);
    // The user from the document goes to both places, the data set and the connection.
    EXPECT_EQ(value(dataset(), "user"), "jdoe");
    EXPECT_EQ(value(connection(), "tevo_user_name"), "jdoe");
    // The page starts from an empty company and model.
    EXPECT_EQ(value(dataset(), "company"), "");
    EXPECT_EQ(value(dataset(), "model"), "");

    auto* companies = child<QTreeWidget>(*sheet, "1159");
    auto* models = child<QTreeWidget>(*sheet, "1161");
    ASSERT_EQ(companies->topLevelItemCount(), 2);
    // The list shows the description without its leading blank, while the data set further down
    // keeps " Tevo Inc" as delivered.
    EXPECT_EQ(companies->topLevelItem(0)->text(1), "Tevo Inc");
    // Nothing is selected yet, so the user cannot go on.
    EXPECT_FALSE(next_enabled(*sheet));

    select_row(companies, 1); // a company without models
    // get_models() fails for company 99. The list then holds a single placeholder row, and Next is
    // allowed without a model, so that such a company does not block the wizard.
    ASSERT_EQ(models->topLevelItemCount(), 1);
    EXPECT_EQ(models->topLevelItem(0)->text(0), "Not Available");
    EXPECT_TRUE(next_enabled(*sheet));

    select_row(companies, 0);
    ASSERT_EQ(models->topLevelItemCount(), 1);
    EXPECT_EQ(models->topLevelItem(0)->text(0), "M1");
    // For a company that has models, one of them is selected before Next is checked.
    select_row(models, 0);
    EXPECT_TRUE(next_enabled(*sheet));
    // Models come once per company.
    select_row(companies, 1);
    select_row(companies, 0);
    select_row(models, 0);
    // Company 1 was selected twice, with 99 in between, yet its models were asked for once: the
    // second time the list is filled from what was kept.
    EXPECT_EQ(std::count(document.calls.begin(), document.calls.end(), "models 1"), 1);

    sheet->next();
    ASSERT_EQ(sheet->currentId(), SignOnZLPage::IDD);
    EXPECT_EQ(value(dataset(), "company"), "1");
    EXPECT_EQ(value(dataset(), "company.description"), " Tevo Inc");
    // Stored with its blank, though the list showed "M1". The descriptions of model, version and
    // phase each have a key of their own.
    EXPECT_EQ(value(dataset(), "model"), " M1");
    EXPECT_EQ(value(dataset(), "version"), "3");
    EXPECT_EQ(value(dataset(), "optimization.phase"), "2");
    EXPECT_EQ(value(dataset(), "model.description"), "Model one");
    EXPECT_EQ(value(dataset(), "version.description"), "Third");
    EXPECT_EQ(value(dataset(), "phase.description"), "Second");
    // The refresh is the last call noted, so nothing more is asked of the document once the choice
    // has been handed over.
    EXPECT_EQ(document.calls.back(), "refresh");

    // The choice survives going back: Next works again without a new selection.
    sheet->back();
    EXPECT_EQ(sheet->currentId(), SignOnPMXPage::IDD);
    sheet->next();
    ASSERT_EQ(sheet->currentId(), SignOnZLPage::IDD);
    sheet->button(QWizard::FinishButton)->click();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    // The list view stays as it was with the process browser in use.
    EXPECT_EQ(number(record->get_settings(types::gct, {types::list_view}), "visible"),
              visible_before);
}

// Cancels once from each page that can follow the Config page here. Both passes use the same
// record, so the second one also relies on the first having restored it.
TEST_F(SignOnPropertySheetTest, CancelPutsBackTheConfigurationAndDataSet)
{
    add_environment("Prod", "T5", {"prod.twc"});
    document.options = "PB";
    for (const bool on_pmx : {false, true}) {
        SCOPED_TRACE(on_pmx ? "on the PMX page" : "on the Pull-and-Link page");
        document.options = on_pmx ? "PB" : "MB";
        auto sheet = sheet_on_config();
        sheet->next();
        // Makes sure that the wizard did change the value. Otherwise the comparison after Cancel
        // would hold even if nothing were put back.
        ASSERT_NE(value(connection(), "twc"), "Tevo.Application.old");
        if (on_pmx) {
            ASSERT_EQ(sheet->currentId(), SignOnPMXPage::IDD);
            // The PMX page has emptied the model by now, so finding OLD after Cancel proves that
            // it was restored.
            ASSERT_EQ(value(dataset(), "model"), "");
        }
        sheet->button(QWizard::CancelButton)->click();
        EXPECT_EQ(sheet->result(), QDialog::Rejected);
        EXPECT_EQ(value(connection(), "twc"), "Tevo.Application.old");
        EXPECT_EQ(value(dataset(), "company"), "7");
        EXPECT_EQ(value(dataset(), "model"), "OLD");
        // Added by the wizard, not in the copy: stays.
        EXPECT_EQ(value(dataset(), "system"), "host-prod.twc");
        // The one document is left inactive.
        EXPECT_EQ(core().get_active(), nullptr);
        // Makes the record active again for the next pass, as Cancel has left no document active.
        core().set_active_document(record);
    }
}

// The rows follow the environments in the order added: a, b, c, d. Of the two defaults, a.twc and
// d.twc, the later one ends up selected.
TEST_F(SignOnPropertySheetTest, TheDefaultOfTheLastEnvironmentIsSelected)
{
    add_environment("First", "T5", {"a.twc", "b.twc"});
    ClientEnvironment& second = add_environment("Second", "", {"c.twc", "d.twc"});
    second.default_configuration = "d.twc";
    auto sheet = sheet_on_config();
    auto* rows = child<QTreeWidget>(*sheet, "1177");
    ASSERT_EQ(rows->topLevelItemCount(), 4);
    EXPECT_EQ(rows->currentItem()->text(0), "d.twc");
    EXPECT_EQ(rows->currentItem()->text(1), "Second");
    // An empty client version is shown as "Unknown", and Next then asks a question, which is why
    // an answer is set below.
    EXPECT_EQ(rows->currentItem()->text(2), "Unknown");
    EXPECT_EQ(rows->topLevelItem(0)->text(2), "T5");
    prompts.answer = IDYES; // to going on with a client of unknown version
    sheet->next();
    EXPECT_EQ(sheet->currentId(), SignOnZLPage::IDD);
    EXPECT_EQ(value(connection(), "twc_filename"), top + "/Second/d.twc");
}

TEST_F(SignOnPropertySheetTest, WithoutEnvironmentsOnlyBackAndCloseRemain)
{
    auto sheet = sheet_on_config();
    ASSERT_EQ(prompts.texts.size(), 1u);
    // rfind() with start position 0 can match only at the beginning of the text, so a result of 0
    // means that the prompt starts with these words.
    EXPECT_EQ(prompts.texts[0].rfind("You do not have a Tevo Windows environment.", 0), 0u);
    EXPECT_FALSE(next_enabled(*sheet));
    EXPECT_TRUE(sheet->button(QWizard::BackButton)->isEnabled());
    // There is nothing to cancel without a configuration, and the button's text changes
    // accordingly.
    EXPECT_EQ(sheet->button(QWizard::CancelButton)->text(), "Close");
    EXPECT_EQ(child<QTreeWidget>(*sheet, "1177")->topLevelItemCount(), 0);
    // The block belongs to the Config page: back on the welcome page, Next is available again.
    sheet->back();
    EXPECT_EQ(sheet->currentId(), SignOnWelcomePage::IDD);
    EXPECT_TRUE(next_enabled(*sheet));
}

// Next can be held up by the client's version or by the connection. Either way the user stays on
// the page and can choose again.
TEST_F(SignOnPropertySheetTest, RefusedConnectionOrVersionStaysOnTheConfigPage)
{
    add_environment("Old", "T40b", {"old.twc"});
    add_environment("New", "T5", {"new.twc"});
    auto sheet = sheet_on_config();
    auto* rows = child<QTreeWidget>(*sheet, "1177");
    select_row(rows, 0);

    prompts.answer = IDNO; // the old client refused
    // Forgets the calls made while the page opened, so that the comparison covers this one step.
    document.calls.clear();
    sheet->next();
    EXPECT_EQ(sheet->currentId(), SignOnConfigPage::IDD);
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_NE(prompts.texts[0].find("must be version T40c or newer"), std::string::npos);
    // There is no "connect" here: the version question comes before the connection is tried, and
    // refusing it just resets the state.
    EXPECT_EQ(document.calls, std::vector<std::string>{"reset"});

    // The T5 client raises no version question. The answer is still IDNO, so the last step below
    // could not succeed if one were asked.
    select_row(rows, 1);
    document.connects = false; // the user cancelled the connection failure
    document.calls.clear();
    sheet->next();
    EXPECT_EQ(sheet->currentId(), SignOnConfigPage::IDD);
    // After a failed connection the state is reset, so that the next try starts afresh.
    EXPECT_EQ(document.calls, (std::vector<std::string>{"connect", "reset"}));

    // The same row is tried again without a new selection.
    document.connects = true;
    sheet->next();
    EXPECT_EQ(sheet->currentId(), SignOnZLPage::IDD);
}

TEST_F(SignOnPropertySheetTest, NoStartupOptionsAreReportedAndLeadToPullAndLink)
{
    add_environment("Prod", "T5", {"prod.twc"});
    // An empty text means that the user has no options at all. That is reported once but does not
    // end the wizard, which goes on to the Pull-and-Link page.
    document.options = "";
    auto sheet = sheet_on_config();
    sheet->next();
    EXPECT_EQ(sheet->currentId(), SignOnZLPage::IDD);
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_EQ(prompts.texts[0].rfind("You are not authorised", 0), 0u);
}

// The session mode is offered only while the address is the one the back end gave. With another
// host the page falls back to the web page mode and locks the choice.
TEST_F(SignOnPropertySheetTest, EditedNavigatorAddressAllowsOnlyTheWebPageMode)
{
    add_environment("Prod", "T5", {"prod.twc"});
    auto sheet = sheet_on_config();
    sheet->next();
    ASSERT_EQ(sheet->currentId(), SignOnZLPage::IDD);
    auto* enable = child<QCheckBox>(*sheet, "1197");
    auto* host = child<QLineEdit>(*sheet, "1137");
    auto* port = child<QLineEdit>(*sheet, "1138");
    auto* web = child<QRadioButton>(*sheet, "1195");
    auto* session = child<QRadioButton>(*sheet, "1196");
    EXPECT_TRUE(enable->isChecked());
    EXPECT_EQ(host->text(), "nav.example");
    EXPECT_EQ(port->text(), "8080");
    EXPECT_TRUE(web->isEnabled());
    // Chosen before the edit, so that the switch to the web page button below is a real change.
    session->setChecked(true);

    host->setText("other.example");
    EXPECT_TRUE(web->isChecked());
    EXPECT_FALSE(web->isEnabled());
    EXPECT_FALSE(session->isEnabled());
    // Typing the back end's host again lifts the lock. The session button is then set anew,
    // because the mode is checked after Finish.
    host->setText("nav.example");
    EXPECT_TRUE(session->isEnabled());
    session->setChecked(true);

    child<QLineEdit>(*sheet, "1190")->setText("zl-user");
    sheet->button(QWizard::FinishButton)->click();
    const sElement* gct_tdn = record->get_settings(types::gct, {types::tdn});
    EXPECT_EQ(number(gct_tdn, "enabled"), 1);
    // Mode 1 stands for the session button chosen above. Enabled, mode and user go to the gct
    // settings, but the server goes to the sct ones.
    EXPECT_EQ(number(gct_tdn, "mode"), 1);
    EXPECT_EQ(value(gct_tdn, "user"), "zl-user");
    EXPECT_EQ(value(record->get_settings(types::sct, {types::tdn}), "server"), "nav.example");
}

TEST_F(SignOnPropertySheetTest, WithoutTheNavigatorPullAndLinkIsOffAndDisabled)
{
    // Replaces the controls from SetUp() before the sheet opens, this time without marking the
    // navigator as usable.
    InstalledControls controls;
    controls.browser_usable = true;
    installed_controls().install(controls);
    add_environment("Prod", "T5", {"prod.twc"});
    auto sheet = sheet_on_config();
    sheet->next();
    auto* enable = child<QCheckBox>(*sheet, "1197");
    EXPECT_FALSE(enable->isChecked());
    EXPECT_FALSE(enable->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(*sheet, "1137")->isEnabled());
    // Finish still works and writes both values as 0, although the back end does name a navigator
    // server.
    sheet->button(QWizard::FinishButton)->click();
    EXPECT_EQ(number(record->get_settings(types::gct, {types::tdn}), "enabled"), 0);
    EXPECT_EQ(number(record->get_settings(types::gct, {types::tdn}), "mode"), 0);
}

// The sheet is given its record when it is made and has to write there, whichever document is
// active in the core.
TEST_F(SignOnPropertySheetTest, WritesIntoItsOwnRecordWhileAnotherIsActive)
{
    add_environment("Prod", "T5", {"prod.twc"});
    OC_Document* other = open_record(2);
    core().set_active_document(other);
    // The other record gets a class name of its own, so that a write into the wrong record would
    // be noticed.
    static_cast<void>(other->get_settings(types::sct, {types::erp, types::TevoConnection})
                          ->set_value(keys::twc, sValue("Tevo.Application.A")));
    auto sheet = sheet_on_config();
    sheet->next();
    sheet->button(QWizard::FinishButton)->click();
    EXPECT_EQ(value(connection(), "twc"), "Tevo.Application.prod.twc");
    EXPECT_EQ(value(other->get_settings(types::sct, {types::erp, types::TevoConnection}), "twc"),
              "Tevo.Application.A");
    EXPECT_EQ(value(other->get_settings(types::sct, {types::pmx, types::dataset}), "system"), "");
}

// Each pass builds a new sheet, and the document's answer is set before that, so that the welcome
// text can depend on it.
TEST_F(SignOnPropertySheetTest, WelcomeTellsAFirstStartFromALaterOne)
{
    for (const bool first : {true, false}) {
        document.first_start = first;
        auto sheet = make_sheet();
        const QString text = child<QLabel>(*sheet, "1186")->text();
        EXPECT_EQ(text.startsWith("This is the first time"), first);
        EXPECT_TRUE(next_enabled(*sheet));
    }
}

TEST_F(SignOnPropertySheetTest, HelpKeyShowsTheWizardsTopic)
{
    // The help folder of the English UI, with the wizard's topic only.
    lxPlace lang("hlpLX20", "lang");
    const std::string folder = lang.get_path();
    std::filesystem::create_directories(folder);
    // A line of the map holds a topic number, a tab and a page name. Topic 25 is the one the
    // wizard asks for.
    write_file(folder + "/map.txt", "25\twizard.html\n");
    write_file(folder + "/wizard.html", "<p>The wizard</p>");
    ScopedService<std::function<QLocale()>> english(ui_locale(),
                                                    [] { return QLocale(QLocale::English); });
    // Starts from the controls already installed, so that the browser and the navigator stay
    // usable and just the help is added.
    InstalledControls controls = installed_controls().get();
    controls.help_usable = true;
    installed_controls().install(controls);

    // The program's help, as the program installs it.
    ScopedService<std::function<void(int)>> shower(help_topic_shower(),
                                                   [](int topic) { ShowHelpTopic(topic); });
    auto sheet = make_sheet();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // sendEvent() handles the key before it returns, so the help window can be looked up right
    // after it.
    QApplication::sendEvent(sheet.get(), &f1);
    HelpWindow* help = HelpWindow::existing();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->current_page(), folder + "/wizard.html");
    // No prompt appeared, so the topic and its page were both found.
    EXPECT_TRUE(prompts.texts.empty());
    // Deleted here so that HelpWindow::existing() does not find this window in a later test.
    delete help;
}

namespace {

// The wizard over a record whose ERP link asks the back-end stand-in for the start-up options.
class SignOnGrantTest : public SignOnPropertySheetTest
{
protected:
    void SetUp() override
    {
        SignOnPropertySheetTest::SetUp();
        CoSetTimeouts(ComTimeouts{});
        ASSERT_EQ(CoInitialize(), S_OK);
        BackendStandinSettings settings;
        settings.fixtures = top + "/backend/fixtures";
        settings.journal = top + "/backend/journal.jsonl";
        // grant() writes its answer file into this folder, so it has to exist beforehand.
        std::filesystem::create_directories(settings.fixtures + "/oqzdllreadmenu");
        const std::string configuration = top + "/backend/client.twc";
        ASSERT_TRUE(settings.write(configuration));
        ASSERT_EQ(register_backend_standin(BACKEND_STANDIN, configuration, BackendStandinProgID,
                                           BackendStandinClsid),
                  ERROR_SUCCESS);
        link = std::make_unique<Tevo5Link>();
        ASSERT_EQ(link->connect("Tevo.Application"), 0);
        // The record gets a plain pointer while the fixture owns the link, which is why TearDown()
        // clears it before the link is destroyed.
        record->set_tevo_link(link.get());
        document.ask_back_end = true;
    }
    void TearDown() override
    {
        // googletest runs TearDown() even when SetUp() stopped at a failed assertion, so the
        // record may not be there yet.
        if (record)
            record->set_tevo_link(nullptr);
        link.reset(); // quits the server it started
        // Ends every process the journal names as started, in case one is still running. The
        // result of kill() is ignored, as the process may be gone already.
        for (const BackendJournalEntry& entry :
             BackendJournal::read(top + "/backend/journal.jsonl"))
            if (entry.event == "start")
                ::kill(static_cast<pid_t>(entry.pid), SIGKILL);
        // Comes after the link is gone, because its server has to be released while COM is still
        // initialized.
        CoUninitialize();
        SignOnPropertySheetTest::TearDown();
    }
    // The user's profile value and the back end's answer for the start-up options.
    void grant(const char* profile, const char* back_end)
    {
        // Has to run before the sheet reaches the options. An empty profile text counts as no
        // value, and then the back end's answer is used.
        ASSERT_TRUE(
            AppProfile("Tevo", "Lindral").WriteProfileString("Settings", "UserStartup", profile));
        write_file(top + "/backend/fixtures/oqzdllreadmenu/resource_lindral_trees.txt", back_end);
    }
    // The calls of the stand-in's ERP menu library so far.
    std::size_t resource_calls() const
    {
        // The journal grows over the whole test, so callers compare two counts and do not rely on
        // the total. Each entry whose function starts with "getResource$(" adds one.
        std::size_t n = 0;
        for (const BackendJournalEntry& entry :
             BackendJournal::calls(top + "/backend/journal.jsonl", "Execute"))
            n += entry.function.rfind("getResource$(", 0) == 0;
        return n;
    }
    // The pages the wizard shows from the Config page on, choosing the first company and model.
    static std::vector<int> walk(SignOnPropertySheet& sheet)
    {
        // Each page is noted before it is left, so the one where Next no longer moves is included
        // once. With "PB;MB;WLH" that gives Config, PMX, worklist and Pull-and-Link. The limit of
        // six ends the loop if the pages never stop changing.
        std::vector<int> visited;
        for (int i = 0; i < 6; ++i) {
            const int page = sheet.currentId();
            visited.push_back(page);
            if (page == SignOnPMXPage::IDD) {
                select_row(child<QTreeWidget>(sheet, "1159"), 0);
                select_row(child<QTreeWidget>(sheet, "1161"), 0);
            }
            sheet.next();
            if (sheet.currentId() == page)
                break;
        }
        return visited;
    }

    std::unique_ptr<Tevo5Link> link;
};

} // namespace

TEST_F(SignOnGrantTest, TheWorklistPageFollowsTheProfileValueElseTheBackEndsGrant)
{
    add_environment("Prod", "T5", {"prod.twc"});
    // Gives the worklist page an employee to find, as it would otherwise put up a warning.
    document.employee = "E42";
    const struct
    {
        const char* profile;
        const char* grant;
        const char* options;
        bool worklist;
        bool asked;
    } cases[] = {
        {"WLH", "PB", "WLH", true, false},
        {"PB WLH", "PB", "PB WLH", true, false},
        {"PB;MB;WLH", "PB", "PB;MB;WLH", true, false},
        // Without a profile value the back end grants, less its first "WLH".
        {"", "PB;WLH;MB;WLH", "PB;;MB;WLH", true, true},
        {"", "PB;WLH", "PB;", false, true},
    };
    // A profile value is taken as it stands and the back end is not asked. For a grant, the first
    // "WLH" is cut out and its separator stays: "PB;WLH;MB;WLH" becomes "PB;;MB;WLH" and still
    // shows the worklist, while "PB;WLH" becomes "PB;" and does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " / " + c.grant);
        grant(c.profile, c.grant);
        // Taken before the sheet opens, so that the difference counts this case alone.
        const std::size_t asked_before = resource_calls();
        auto sheet = sheet_on_config();
        const std::vector<int> pages = walk(*sheet);
        EXPECT_EQ(sheet->startup_options(), c.options);
        EXPECT_EQ(std::find(pages.begin(), pages.end(), SignOnWFPage::IDD) != pages.end(),
                  c.worklist);
        EXPECT_EQ(resource_calls() - asked_before, c.asked ? 1u : 0u);
        // Cancel puts the old configuration back, so that each case starts from the same settings.
        sheet->button(QWizard::CancelButton)->click();
    }
}

TEST_F(SignOnGrantTest, AllOptionsShowEveryPageInOrder)
{
    add_environment("Prod", "T5", {"prod.twc"});
    // The back end grants every tree; the worklist comes with its second "WLH".
    grant("", "PB;WLH;MB;WLH");
    document.employee = "  E42";
    auto sheet = sheet_on_config();
    // The pages are gone through by hand and not with walk(), because the worklist page is
    // examined on the way.
    std::vector<int> visited{sheet->currentId()};
    sheet->next();
    visited.push_back(sheet->currentId());
    select_row(child<QTreeWidget>(*sheet, "1159"), 0);
    select_row(child<QTreeWidget>(*sheet, "1161"), 0);
    sheet->next();
    visited.push_back(sheet->currentId());
    ASSERT_EQ(sheet->currentId(), SignOnWFPage::IDD);
    auto* user = child<QLineEdit>(*sheet, "1233");
    auto* server = child<QLineEdit>(*sheet, "1231");
    // The code arrives as "  E42" and is shown without its blanks. As it comes from the back end,
    // the user cannot change it.
    EXPECT_EQ(user->text(), "E42");
    EXPECT_TRUE(user->isReadOnly());
    // The worklist server is preset with the host of the chosen configuration. It may be changed
    // but not left empty, as the next steps show.
    EXPECT_EQ(server->text(), "host-prod.twc");
    EXPECT_TRUE(next_enabled(*sheet));
    EXPECT_NE(std::find(document.calls.begin(), document.calls.end(), "properties jdoe"),
              document.calls.end());
    server->clear();
    EXPECT_FALSE(next_enabled(*sheet));
    server->setText("wl.example");
    sheet->next();
    visited.push_back(sheet->currentId());
    EXPECT_EQ(visited, (std::vector<int>{SignOnConfigPage::IDD, SignOnPMXPage::IDD,
                                         SignOnWFPage::IDD, SignOnZLPage::IDD}));
    const sElement* workflow = record->get_settings(types::sct, {types::workflow});
    // Next has written the edited server and not the preset one, together with the trimmed
    // employee code.
    EXPECT_EQ(value(workflow, "tevo_host_name"), "wl.example");
    EXPECT_EQ(value(workflow, "tevo_user_name"), "E42");
    EXPECT_EQ(number(workflow, "save_password"), 0);
    sheet->back();
    EXPECT_EQ(sheet->currentId(), SignOnWFPage::IDD);
    EXPECT_TRUE(prompts.texts.empty());
}


TEST_F(SignOnGrantTest, WorklistWithoutEmployeeWarnsUntilNextWasTaken)
{
    add_environment("Prod", "T5", {"prod.twc"});
    grant("WLH", "PB;MB"); // the user's own profile value stands
    auto sheet = sheet_on_config();
    // The profile names just "WLH", yet it takes two steps to get to the worklist page.
    sheet->next();
    sheet->next(); // no companies chosen: straight on
    ASSERT_EQ(sheet->currentId(), SignOnWFPage::IDD);
    auto* user = child<QLineEdit>(*sheet, "1233");
    // Without an employee code the page falls back to the document's user and leaves the field
    // open for editing.
    EXPECT_EQ(user->text(), "jdoe");
    EXPECT_FALSE(user->isReadOnly());
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_EQ(prompts.texts[0].rfind("You did not enter a valid PMX Company", 0), 0u);
    // Taking Next settles the matter: the prompt count stays at one when the page is entered
    // again.
    sheet->next();
    sheet->back(); // back onto the page after Next: no warning
    EXPECT_EQ(prompts.texts.size(), 1u);
}

