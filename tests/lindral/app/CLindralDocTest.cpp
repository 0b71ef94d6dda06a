// The workplace document: its connection to the stand-in for the back end's server (states,
// Retry or Cancel, a changed server, the standard ProgID), what a connection and the command
// line's sign-on write (into the document's own record, whichever document is active), the
// cache folder's counter, the save question, saving and closing, the application lock each
// document holds, and the portal tab a new or opened document asks its navigation pane for.
#include "AppTestKit.h"

#include <backend/lxLink_ERP.h>
#include <support/RecordingNavigator.h>

#include <app/CChildFrame.h>
#include <app/CLindralApp.h>
#include <app/CMainFrame.h>
#include <app/ProgramRefresherHost.h>
#include <dialogs/OnlineDialog.h>

#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/bus/sSubscriber.h>
#include <model/places/Installation.h>
#include <model/status/StatusPanes.h>
#include <model/text/StringIds.h>

#include <platform/Folders.h>
#include <platform/Registry.h>

#include <QApplication>
#include <QMdiArea>

#include <com/ClassFactory.h>
#include <com/ComApi.h>
#include <com/ControlHosting.h>
#include <com/NavigatorInterfaces.h>
#include <model/core/DocumentStamper.h>
#include <panes/NavigationView.h>
#include <panes/ZenlarkTab.h>
#include <shell/CLindralStatusBar.h>
#include <shell/servers/CSitewalker.h>
#include <shell/servers/DragDrop.h>

#include <QMimeData>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

using namespace app_test;

namespace {

// Counts the document saves that the core announces.
class SaveCounter : public sSubscriber
{
public:
    // Counting starts with construction, so a test makes the counter before the save it wants to
    // see.
    SaveCounter() { subscribe(types::save_all, nullptr); }
    ~SaveCounter() override { unsubscribeAll(); }
    void process(sEvent&) override { ++saves; }
    int saves = 0;
};

// Base for the document tests. A document made here belongs to docs until close() hands it over to
// its own closing code, and whatever a test leaves open is deleted in TearDown.
class CLindralDocTest : public AppFixture
{
protected:
    void TearDown() override
    {
        // Documents go before the base fixture is torn down, so that their destructors still run
        // in the environment the test set up.
        for (CLindralDoc* doc : docs)
            delete doc;
        docs.clear();
        AppFixture::TearDown();
    }
    // A document as the template makes it, before new or open.
    CLindralDoc* make()
    {
        // Making a document also makes its record the active one, so with two documents the one
        // made last is active until something activates another.
        docs.push_back(new CLindralDoc);
        return docs.back();
    }
    // Closes the document (which deletes it).
    void close(CLindralDoc* doc)
    {
        // The pointer has to leave the list first: OnCloseDocument deletes the document, and
        // TearDown would otherwise delete it a second time.
        std::erase(docs, doc);
        doc->OnCloseDocument();
    }
    void refuse_connections(bool refuse)
    {
        // The switches start from their defaults on each call, so a switch set earlier by other
        // means is not carried over.
        BackendSwitches faults;
        faults.refuse_creation = refuse;
        set_switches(faults);
    }
    std::vector<CLindralDoc*> docs; // owned until closed
};

TEST_F(CLindralDocTest, RetryTwiceThenCancelConnectsThreeTimesAndStaysOffline)
{
    install();
    refuse_connections(true);
    // One answer is used up per failed attempt: attempt 1 gets Retry, attempt 2 gets Retry,
    // attempt 3 gets Cancel. That makes three creations and three questions.
    prompts.answers = {IDRETRY, IDRETRY, IDCANCEL};
    CLindralDoc* doc = make();
    EXPECT_FALSE(doc->ConnectBackEnd());
    EXPECT_EQ(entries("create").size(), 3u);
    EXPECT_EQ(doc->GetConnectionState(), CLindralDoc::offline);
    EXPECT_EQ(prompts.texts.size(), 3u);
    // Later calls, the query links' too, do not try again and ask nothing.
    EXPECT_FALSE(doc->ConnectBackEnd());
    // The options themselves do not matter here. The call is made for its side effect, since going
    // through the link could start a connection, and the unchanged counts below show that it did
    // not.
    static_cast<void>(doc->GetCoreDocument()->get_erp_link().get_startup_options());
    EXPECT_EQ(entries("create").size(), 3u);
    EXPECT_EQ(prompts.texts.size(), 3u);
    EXPECT_EQ(doc->GetLink(), nullptr);
}

// The host reports a number per core record: 0 for a null record and for one whose connection was
// cancelled, 2 for one that is online.
TEST_F(CLindralDocTest, TheRefresherSeesTheDocumentsConnectionState)
{
    install();
    ProgramRefresherHost host;
    EXPECT_EQ(host.get_connection_state(nullptr), 0);
    refuse_connections(true);
    CLindralDoc* doc = make();
    EXPECT_FALSE(doc->ConnectBackEnd()); // no answer queued: Cancel
    EXPECT_EQ(host.get_connection_state(doc->GetCoreDocument()), 0);
    refuse_connections(false);
    // The cancelled attempt is remembered, so accepting connections again is not enough; the state
    // has to be reset before ConnectBackEnd tries anew.
    doc->ResetConnectionState();
    ASSERT_TRUE(doc->ConnectBackEnd());
    EXPECT_EQ(host.get_connection_state(doc->GetCoreDocument()), 2);
}

TEST_F(CLindralDocTest, ResetAfterCancelConnectsAgain)
{
    install();
    refuse_connections(true);
    CLindralDoc* doc = make();
    EXPECT_FALSE(doc->ConnectBackEnd()); // no answer queued: Cancel
    refuse_connections(false);
    // The server would accept now, yet the call still fails, because Cancel holds until
    // ResetConnectionState is called.
    EXPECT_FALSE(doc->ConnectBackEnd());
    doc->ResetConnectionState();
    EXPECT_TRUE(doc->ConnectBackEnd());
    EXPECT_EQ(doc->GetConnectionState(), CLindralDoc::online);
    ASSERT_NE(doc->GetLink(), nullptr);
    // The core record and the document must hand out the same link, or the core's queries would
    // run over another connection than the document's.
    EXPECT_EQ(doc->GetCoreDocument()->get_tevo_link(), doc->GetLink());
}

TEST_F(CLindralDocTest, EmptyTwcConnectsTheStandardServerAndAChangedOneReconnects)
{
    install();
    // A second server under another ProgID, answering into the same journal.
    BackendStandinSettings other;
    other.prog_id = "Tevo.Other";
    other.class_id = "{5D1E8C0A-1F2B-4C3D-9E8F-0A1B2C3D4E5F}";
    // Both servers write to one journal, so entries() returns their starts in one list, in order,
    // and the ProgID in an entry tells them apart.
    other.journal = journal();
    other.fixtures = top + "/backend/fixtures";
    const std::string other_configuration = top + "/backend/other.twc";
    ASSERT_TRUE(other.write(other_configuration));
    CLSID other_class;
    ASSERT_TRUE(other.served_class(other_class));
    served.push_back(other_class);
    ASSERT_EQ(
        register_backend_standin(BACKEND_STANDIN, other_configuration, other.prog_id, other_class),
        ERROR_SUCCESS);

    // The twc setting is left empty here, and the connection falls back to the standard ProgID.
    CLindralDoc* doc = make();
    ASSERT_TRUE(doc->ConnectBackEnd());
    EXPECT_EQ(doc->GetProgId(), "Tevo.Application");
    // Still the same server: no second connection.
    ASSERT_TRUE(doc->ConnectBackEnd());
    EXPECT_EQ(entries("create").size(), 1u);

    // Changing the setting is enough to reconnect: ConnectBackEnd notices that the wanted server
    // differs from the connected one, without a call to ResetConnectionState.
    set_text(connection(doc), keys::twc, "Tevo.Other");
    ASSERT_TRUE(doc->ConnectBackEnd());
    EXPECT_EQ(doc->GetProgId(), "Tevo.Other");
    EXPECT_EQ(doc->GetConnectionState(), CLindralDoc::online);
    const std::vector<BackendJournalEntry> started = entries("start");
    // This has to be an assertion that stops the test, because the next line indexes the second
    // entry.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].prog_id, "Tevo.Other");
}

// Guards against sign-on data being written to whichever record is active. The document that
// connects is deliberately the inactive one, so a write to the active record would show up in b.
TEST_F(CLindralDocTest, AConnectionFillsItsOwnRecordWhileAnotherIsActive)
{
    install();
    // PB in this list is what lets the user come from the back end; the next test leaves it out
    // and the user stays empty.
    backend_fixture("oqzdllreadmenu/resource_lindral_trees.txt", "PB;MB");
    backend_fixture("oabrtlindral/user.txt", "u1");
    // The user's full name is looked up by the user's code, which is part of the fixture's file
    // name: u1 from the file above leads to user_u1.txt.
    backend_fixture("oqzdllreadmenu/user_u1.txt", "User One");
    CLindralDoc* a = make();
    CLindralDoc* b = make(); // made last: the active record
    // Checks the premise of the test. If a were active, the expectations on b would prove nothing.
    ASSERT_EQ(ObjectCore::instance().get_active(), b->GetCoreDocument());
    ASSERT_TRUE(a->ConnectBackEnd());
    EXPECT_EQ(text_of(dataset(a), keys::user), "u1");
    EXPECT_EQ(text_of(connection(a), keys::tevo_user_name), "u1");
    EXPECT_EQ(text_of(user_node(a), keys::description), "User One");
    EXPECT_EQ(text_of(dataset(b), keys::user), "");
    EXPECT_EQ(text_of(connection(b), keys::tevo_user_name), "");
    EXPECT_EQ(text_of(user_node(b), keys::description), "");
}

// The back end still offers u1, but without PB in the tree list it is not taken over. The
// description then comes from the local machine, so the test can only ask that it is not empty.
TEST_F(CLindralDocTest, WithoutTheProcessBrowserTheUserNodeTakesTheLocalUsersName)
{
    install();
    backend_fixture("oqzdllreadmenu/resource_lindral_trees.txt", "MB");
    backend_fixture("oabrtlindral/user.txt", "u1");
    CLindralDoc* doc = make();
    ASSERT_TRUE(doc->ConnectBackEnd());
    EXPECT_EQ(text_of(dataset(doc), keys::user), "");
    EXPECT_FALSE(text_of(user_node(doc), keys::description).empty());
}

TEST_F(CLindralDocTest, CommandLineSignOnFillsItsOwnRecordAndIsNeverSaved)
{
    CLindralApp app(*static_cast<QApplication*>(QCoreApplication::instance()));
    // The switches land in different places: -usr and -cfg in the connection settings, as user
    // name and twc, and -prj and -opt in the dataset, as model and optimization phase.
    app.GetCommandLineInfo().ParseCommandLine(
        {"-cfg:demo.twc", "-usr:u7", "-com:100", "-ver:2", "-prj:M1", "-opt:P3"});
    // Both documents exist before the sign-on and b is the active one, so the empty values checked
    // in b show that the command line was written to a's own record.
    CLindralDoc* a = make();
    CLindralDoc* b = make();
    ASSERT_TRUE(a->OnNewDocument());
    EXPECT_EQ(wizard_runs, 0);
    EXPECT_EQ(text_of(connection(a), keys::tevo_user_name), "u7");
    EXPECT_EQ(text_of(connection(a), keys::twc), "demo.twc");
    EXPECT_EQ(text_of(dataset(a), keys::model), "M1");
    EXPECT_EQ(text_of(dataset(a), keys::optimization_phase), "P3");
    EXPECT_EQ(text_of(connection(b), keys::tevo_user_name), "");
    EXPECT_EQ(text_of(dataset(b), keys::user), "");
    EXPECT_EQ(a->GetTitle(), "u7");
    EXPECT_TRUE(a->GetCoreDocument()->is_command_line_sign_on());
    EXPECT_TRUE(app.IsCommandLineSignOnUsed());
    // A document signed on from the command line keeps its cache below a temp folder.
    EXPECT_NE(a->GetCoreDocument()->get_cache_directory().find("/temp/"), std::string::npos);
    // Only the first new document signs on so: the next one runs the wizard.
    ASSERT_TRUE(b->OnNewDocument());
    EXPECT_EQ(wizard_runs, 1);
    // Closing is the moment at which a document can be written, so the search for files comes
    // after it. Both are closed here also because app is a local object, which is gone by the time
    // TearDown runs.
    close(a);
    close(b);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top))
        EXPECT_NE(entry.path().extension(), ".lxd") << entry.path();
}

// The counter lives in the machine's registry, not in the document, which is why one document can
// be assigned a folder four times and get a new number.
TEST_F(CLindralDocTest, CacheFoldersCountUpAndStartAtZeroWithoutTheKey)
{
    RegKey key;
    // The key has to exist beforehand for the count to advance from one assignment to the next.
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo\\Lindral"), ERROR_SUCCESS);
    const std::string computer = get_computer_name();
    CLindralDoc* doc = make();
    sElement* cache =
        doc->GetCoreDocument()->get_settings(types::gct, {types::general, types::cache});
    const struct
    {
        bool read_only;
        // Two writable runs give _0 and _1. The read-only run falls back to _0 and leaves the
        // stored count alone, so the next writable run goes on with _2. The last case also leaves
        // the registry writable again.
        const char* want;
    } cases[] = {{false, "_0"}, {false, "_1"}, {true, "_0"}, {false, "_2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        Registry::set_read_only(HKEY_LOCAL_MACHINE, c.read_only);
        doc->AssignCacheDirectory();
        // The element was fetched once before the loop and is read again after each assignment, so
        // the folder name must be written into that same element.
        EXPECT_EQ(text_of(cache, keys::cache_directory), computer + c.want);
    }
}

TEST_F(CLindralDocTest, ANewDocumentIsNamedSignedOnAndModified)
{
    CLindralDoc* doc = make();
    ASSERT_TRUE(doc->OnNewDocument());
    EXPECT_EQ(wizard_runs, 1);
    EXPECT_EQ(doc->GetTitle(), "Untitled1.lxd");
    EXPECT_EQ(setting("LastDocName"), doc->GetPathName());
    // A new document counts as modified from the start, so closing it asks the save question
    // unless the flag is cleared first.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->IsOpened());
    EXPECT_FALSE(
        text_of(doc->GetCoreDocument()->get_settings(types::gct, {types::general, types::cache}),
                keys::cache_directory)
            .empty());
}

TEST_F(CLindralDocTest, ACancelledWizardRefusesTheNewDocument)
{
    // The answer is read when the wizard runs inside OnNewDocument, so it has to be set before
    // that call.
    wizard_answer = IDCANCEL;
    CLindralDoc* doc = make();
    EXPECT_FALSE(doc->OnNewDocument());
    EXPECT_FALSE(doc->IsOpened());
    // A refused document leaves a dash as the last document's name, the same mark that answering
    // No to saving leaves.
    EXPECT_EQ(setting("LastDocName"), "-");
}

TEST_F(CLindralDocTest, NoToSavingWritesADashAndNoFile)
{
    make_local();
    CLindralDoc* doc = make();
    ASSERT_TRUE(doc->OnNewDocument());
    // The path is copied now because close() deletes the document, and the file is looked for
    // afterwards.
    const std::string path = doc->GetPathName();
    prompts.answers = {IDNO};
    // True means that closing may go on, not that anything was saved. No also turns off the write
    // that closing would otherwise do, as the missing file shows.
    EXPECT_TRUE(doc->SaveModified());
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_NE(prompts.texts[0].find(path), std::string::npos);
    EXPECT_EQ(setting("LastDocName"), "-");
    close(doc);
    EXPECT_FALSE(std::filesystem::exists(path));
    lxPlace templates("", "templates");
    // The order of the two conditions matters: is_empty throws for a path that does not exist, so
    // exists has to be asked first. A missing folder and an empty one both pass.
    EXPECT_FALSE(std::filesystem::exists(templates.get_path()) &&
                 !std::filesystem::is_empty(templates.get_path()));
}

TEST_F(CLindralDocTest, CancelToSavingKeepsTheDocumentOpen)
{
    CLindralDoc* doc = make();
    ASSERT_TRUE(doc->OnNewDocument());
    prompts.answers = {IDCANCEL};
    // False stops the closing. The write on close stays switched on, so a later close still saves
    // the document.
    EXPECT_FALSE(doc->SaveModified());
    EXPECT_TRUE(doc->IsSaveOnClose());
}

TEST_F(CLindralDocTest, AnUnmodifiedDocumentClosesWithoutAQuestionAndIsWritten)
{
    make_local();
    SaveCounter counter;
    CLindralDoc* doc = make();
    ASSERT_TRUE(doc->OnNewDocument());
    // OnNewDocument leaves the document modified; clearing the flag is what takes SaveModified
    // down the path without a question.
    doc->SetModifiedFlag(false);
    const std::string path = doc->GetPathName();
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_TRUE(prompts.texts.empty());
    make(); // another document stays open: the core records no "no document"
    close(doc);
    // The first notice, if there is one, is printed when the file is missing. The check for an
    // empty list keeps notices[0] from reading past its end.
    EXPECT_TRUE(std::filesystem::exists(path)) << (notices.empty() ? "" : notices[0]);
    EXPECT_EQ(setting("LastDocName"), path);
    // SaveModified wrote nothing, so the one announced save is the write done by closing.
    EXPECT_EQ(counter.saves, 1);
}

// Yes saves at once, and closing saves again whether or not anything changed in between: the
// counter goes from 0 to 1 in SaveModified and to 2 in close().
TEST_F(CLindralDocTest, YesToSavingWritesTwice)
{
    make_local();
    SaveCounter counter;
    CLindralDoc* doc = make();
    ASSERT_TRUE(doc->OnNewDocument());
    const std::string path = doc->GetPathName();
    prompts.answers = {IDYES};
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(counter.saves, 1);
    close(doc);
    EXPECT_EQ(counter.saves, 2);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(CLindralDocTest, SavingOverAnotherOpenDocumentIsRefused)
{
    make_local();
    CLindralDoc* a = make();
    ASSERT_TRUE(a->OnNewDocument());
    CLindralDoc* b = make();
    ASSERT_TRUE(b->OnNewDocument());
    const std::string path_a = a->GetPathName();
    const std::string path_b = b->GetPathName();
    ASSERT_NE(path_a, path_b);
    // The refusal must leave no trace: one message, both documents keep their paths, and neither
    // file appears. The files do not exist beforehand either, since a new document has a path but
    // is not yet written.
    EXPECT_FALSE(b->OnSaveDocument(path_a));
    EXPECT_EQ(prompts.count_of(string_ids::CannotOverwriteOpenDocument), 1);
    EXPECT_EQ(b->GetPathName(), path_b);
    EXPECT_EQ(a->GetPathName(), path_a);
    EXPECT_FALSE(std::filesystem::exists(path_a));
    EXPECT_FALSE(std::filesystem::exists(path_b));
    // Its own path is no other document's.
    EXPECT_TRUE(b->OnSaveDocument(path_b));
    EXPECT_TRUE(std::filesystem::exists(path_b));
}

TEST_F(CLindralDocTest, EachDocumentGivesBackOnlyItsOwnLock)
{
    AfxOleLockApp(); // a client's
    CLindralDoc* a = make();
    CLindralDoc* b = make();
    // Three locks: the client's, a's and b's. Each close takes away one, which leaves the
    // client's.
    EXPECT_EQ(AfxOleGetObjectCount(), 3);
    close(a);
    EXPECT_EQ(AfxOleGetObjectCount(), 2);
    close(b);
    EXPECT_EQ(AfxOleGetObjectCount(), 1);
}

TEST_F(CLindralDocTest, TheLastLockEndsARunWithoutUserControl)
{
    int ended = 0;
    // The handler stands in for ending the application and just counts. The counter is declared
    // before it and so outlives the lambda that refers to it.
    ScopedService<std::function<void()>> end(all_objects_released(), [&] { ++ended; });
    // Without user control the application lives only as long as something holds a lock, so
    // closing a changes nothing while b is open, and closing b ends the run once.
    AfxOleSetUserCtrl(false);
    CLindralDoc* a = make();
    CLindralDoc* b = make();
    close(a);
    EXPECT_EQ(ended, 0);
    close(b);
    EXPECT_EQ(ended, 1);
}

} // namespace

TEST_F(CLindralDocTest, EachRecordHoldsItsOwnDocumentsSearch)
{
    install();
    CLindralDoc* a = make();
    CLindralDoc* b = make();
    for (CLindralDoc* doc : {a, b}) {
        // Addresses are compared, not contents: the record must point at the search objects inside
        // its own document, so that a change on one side is seen on the other.
        EXPECT_EQ(doc->GetCoreDocument()->get_search_criteria(), &doc->GetSearchCriteria());
        EXPECT_EQ(doc->GetCoreDocument()->get_search_state(), &doc->GetSearchState());
    }
    EXPECT_NE(&a->GetSearchCriteria(), &b->GetSearchCriteria());
}

namespace {

// Adds nothing to its base; it gives the drag test a suite name of its own with the same set-up.
class CLindralDocDragTest : public CLindralDocTest
{
};

// Each named document starts the drags of its own items only, linking, as tagged text with a NUL.
TEST_F(CLindralDocDragTest, ADocumentDragsOnlyItsOwnItems)
{
    install();
    std::vector<std::pair<QByteArray, Qt::DropActions>> drags;
    ScopedService<DragRunner> runner(drag_runner(),
                                     [&](std::unique_ptr<QMimeData> data, Qt::DropActions allowed) {
                                         // The payload is copied out here because the mime data
                                         // belongs to this call and is destroyed when it returns.
                                         drags.push_back({data->data(lindral_xml_mime), allowed});
                                     });
    CLindralDoc* a = make();
    a->SetPathName("a.lxd", false);
    CLindralDoc* b = make();
    b->SetPathName("b.lxd", false);
    // Publishes a drag request stamped for one record. An ASSERT inside the lambda leaves only the
    // lambda, not the test, so the callers check the number of drags themselves.
    auto drag = [](const OC_Document* record) {
        sPublisher publisher;
        sEvent event(types::drag_xml_event);
        DocumentStamper::stamp_with(record, &event);
        ASSERT_EQ(event.insert(new sElement(types::open_url)), 0);
        publisher.publish(event);
    };
    drag(a->GetCoreDocument());
    // Both documents are there to receive the event, so a count of one shows that the other
    // compared the stamp and stayed out.
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].second, Qt::DropActions(Qt::LinkAction));
    ASSERT_FALSE(drags[0].first.isEmpty());
    EXPECT_EQ(drags[0].first.back(), '\0');
    EXPECT_NE(drags[0].first.indexOf("open_url"), -1);
    drag(b->GetCoreDocument());
    EXPECT_EQ(drags.size(), 2u);
    sPublisher publisher;
    sEvent foreign(types::drag_xml_event);
    // This stamp belongs to neither document, so the request must start no drag and the count
    // stays at two.
    static_cast<void>(foreign.set_value(keys::stamp, sValue(987654L)));
    ASSERT_EQ(foreign.insert(new sElement(types::open_url)), 0);
    publisher.publish(foreign);
    EXPECT_EQ(drags.size(), 2u);
}

} // namespace

namespace {

// What the portal tab's control was told, member by member, with a text argument where given.
std::vector<std::string> portal_calls;

// Documents made with their frames in a main frame, as the template makes them, with the
// navigator control registered and the machine able to show it.
class CLindralDocPortalTest : public CLindralDocTest
{
protected:
    void SetUp() override
    {
        CLindralDocTest::SetUp();
        // The list is a global that the recorder appends to, so calls left by an earlier test have
        // to be dropped first.
        portal_calls.clear();
        // A member with its text argument where it has one.
        RecordingNavigator::record = [](const std::string& member,
                                        const std::vector<const VARIANT*>& args) {
            std::string entry = member;
            // Only the last argument is looked at, and only if it is a string: setting target to
            // Desktop is recorded as "target Desktop", while Connect without a text stays
            // "Connect".
            if (!args.empty() && args.back()->vt() == VT_BSTR)
                entry += " " + args.back()->bstrVal();
            portal_calls.push_back(entry);
        };
        main = std::make_unique<CMainFrame>();
        NavigationView::set_browser_control_installed(true);
        NavigationView::set_sitewalker_available(true);
        register_navigator();
        // The wizard's portal page, as a user fills it in.
        CLindralDoc::sign_on_wizard().install([this](CLindralDoc& doc, QWidget*) {
            OC_Document* record = doc.GetCoreDocument();
            sElement* gct = record->get_settings(types::gct, {types::tdn});
            // The member enable is read when the wizard runs, not when it is installed, so a test
            // can change it before each OnNewDocument.
            static_cast<void>(gct->set_value(keys::enabled, sValue(enable ? 1L : 0L)));
            static_cast<void>(gct->set_value(keys::user, sValue("ann")));
            sElement* sct = record->get_settings(types::sct, {types::tdn});
            static_cast<void>(sct->set_value(keys::server, sValue("portal.example")));
            static_cast<void>(sct->set_value(keys::port, sValue("8080")));
            return IDOK;
        });
    }
    // Takes things down from the inside out: the frames first, then the class registration and the
    // recorder, then the documents in the base class, and the main frame last.
    void TearDown() override
    {
        for (CLindralDoc* doc : docs) {
            main->destroy_frame(doc);
            // The frame is gone, so the document must not keep a pointer to it when the base class
            // deletes the document.
            doc->SetChildFrame(nullptr);
        }
        // Zero means that nothing is registered at the moment, as in the test case that revokes
        // the class.
        if (cookie)
            static_cast<void>(CoRevokeClassObject(cookie));
        NavigationView::set_browser_control_installed(false);
        NavigationView::set_sitewalker_available(false);
        // The recorder is static and would otherwise stay installed for the tests that follow.
        RecordingNavigator::record = {};
        CLindralDocTest::TearDown();
        main.reset();
    }
    void register_navigator()
    {
        ComPtr<IClassFactory> factory(ClassFactory::of<RecordingNavigator>());
        // Registered for multiple use, so one registration serves every control that a test
        // creates. The cookie is kept because revoking needs it.
        ASSERT_EQ(CoRegisterClassObject(CSitewalker::control_class, factory.get(),
                                        CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
                  S_OK);
    }
    CLindralDoc* make_with_frame()
    {
        CLindralDoc* doc = make();
        // EXPECT is used because an ASSERT returns without a value and cannot stand in a function
        // that returns one.
        EXPECT_TRUE(main->create_frame(doc));
        return doc;
    }
    static NavigationView* pane_of(CLindralDoc* doc)
    {
        // Null when the document has no frame, so callers assert on the result before they use it.
        return doc->GetChildFrame() ? doc->GetChildFrame()->GetNavigationView() : nullptr;
    }

    std::unique_ptr<CMainFrame> main;
    bool enable = true;
    DWORD cookie = 0;
};

TEST_F(CLindralDocPortalTest, ANewDocumentGetsThePortalTabOnlyWhenItsSettingsEnableIt)
{
    // The first row meets all the conditions, and each later row takes away exactly one of them; a
    // single missing condition is enough to lose the tab.
    const struct
    {
        const char* what;
        bool enabled, browser, navigator, registered, tab;
    } cases[] = {{"enabled", true, true, true, true, true},
                 {"not enabled", false, true, true, true, false},
                 {"no browser control", true, false, true, true, false},
                 {"navigator not available", true, true, false, true, false},
                 {"class not registered", true, true, true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        enable = c.enabled;
        NavigationView::set_browser_control_installed(c.browser);
        NavigationView::set_sitewalker_available(c.navigator);
        if (!c.registered) {
            // The cookie is cleared along with the registration, so that TearDown does not revoke
            // it again if the test stops before the class is registered anew.
            static_cast<void>(CoRevokeClassObject(cookie));
            cookie = 0;
        }
        portal_calls.clear();
        CLindralDoc* doc = make_with_frame();
        ASSERT_TRUE(doc->OnNewDocument());
        NavigationView* pane = pane_of(doc);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->get_portal_tab() != nullptr, c.tab);
        EXPECT_EQ(pane->get_tab_count(), c.tab ? 2 : 1);
        // The control was configured from the new document's settings and connected.
        const std::vector<std::string> told =
            c.tab ? std::vector<std::string>{"src http://portal.example:8080/toolbar.kvdc",
                                             "target Desktop",
                                             "username ann",
                                             "SetActiveMode",
                                             "requestSenderCLSID "
                                             "A85CAE89-910D-11d3-9930-00805FC1C6BC",
                                             "Connect"}
                  : std::vector<std::string>{};
        // The whole list is compared, so the order counts too: Connect has to come after the
        // address, target, user name and the other settings. Without a tab the control must not be
        // touched at all.
        EXPECT_EQ(portal_calls, told);
        // Pull-and-Link Tab (Alt+2) is there exactly with the tab, and brings it forward.
        CChildFrame* frame = doc->GetChildFrame();
        CChildFrame::CommandState state;
        ASSERT_TRUE(frame->OnUpdateCmd(command_id::TabPullAndLink, state));
        EXPECT_EQ(state.enabled, c.tab);
        // Starting from the first tab makes the result clear: index 1 afterwards can only come
        // from the command.
        pane->select_tab(0);
        // The command counts as handled even when it is disabled; the test for its effect is the
        // current tab, which then stays at 0.
        EXPECT_TRUE(frame->OnCmdMsg(command_id::TabPullAndLink));
        EXPECT_EQ(pane->get_tab_ctrl()->currentIndex(), c.tab ? 1 : 0);
        if (!c.registered)
            register_navigator();
    }
}

// File/New while another document is open and in front: the wizard's choice for the new
// document decides its tab, not the settings of the document in front.
TEST_F(CLindralDocPortalTest, ANewDocumentBesideAnOpenOneGetsThePortalTabByItsOwnSettings)
{
    // Two settings of the open document times two of the new one give four combinations, so the
    // tab of the new document cannot merely follow the one in front.
    for (const bool first_enabled : {false, true}) {
        SCOPED_TRACE(first_enabled ? "the open document has the tab" : "the open one has none");
        enable = first_enabled;
        CLindralDoc* first = make_with_frame();
        ASSERT_TRUE(first->OnNewDocument());
        main->activate_frame(first);
        ASSERT_EQ(main->GetActiveDocument(), first);
        for (const bool enabled : {true, false}) {
            SCOPED_TRACE(enabled ? "new one enabled" : "new one not enabled");
            enable = enabled;
            CLindralDoc* doc = make_with_frame();
            ASSERT_TRUE(doc->OnNewDocument());
            NavigationView* pane = pane_of(doc);
            ASSERT_NE(pane, nullptr);
            EXPECT_EQ(pane->get_portal_tab() != nullptr, enabled);
            EXPECT_EQ(pane->get_tab_count(), enabled ? 2 : 1);
            // Activated only after its tab was checked, so the tab was decided while another
            // document was in front. The next pass then opens its document beside this one.
            main->activate_frame(doc);
            EXPECT_EQ(ObjectCore::instance().get_active_document(), doc->GetCoreDocument());
        }
        // The documents opened since must not have added or removed the first one's tab.
        EXPECT_EQ(pane_of(first)->get_portal_tab() != nullptr, first_enabled);
    }
}

TEST_F(CLindralDocPortalTest, AnOpenedDocumentGetsThePortalTabFromItsSavedSettings)
{
    make_local();
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "saved enabled" : "saved not enabled");
        enable = enabled;
        CLindralDoc* made = make_with_frame();
        ASSERT_TRUE(made->OnNewDocument());
        const std::string path = made->GetPathName();
        ASSERT_TRUE(made->OnSaveDocument(path));
        // close() takes the document off the list that TearDown walks, so its frame has to be
        // destroyed here.
        main->destroy_frame(made);
        made->SetChildFrame(nullptr);
        close(made);

        // Forgets what the first document told its control, so the count of Connect below belongs
        // to the opened document alone.
        portal_calls.clear();
        // The record reads the settings of the file named while the document is made.
        OC_Document::set_pending_path(path);
        CLindralDoc* doc = make_with_frame();
        // Put back at once, so that documents made later do not read their settings from this
        // file.
        OC_Document::set_pending_path(OC_Document::placeholder_path);
        ASSERT_TRUE(doc->OnOpenDocument(path));
        NavigationView* pane = pane_of(doc);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->get_portal_tab() != nullptr, enabled);
        EXPECT_EQ(std::count(portal_calls.begin(), portal_calls.end(), "Connect"), enabled ? 1 : 0);
        main->destroy_frame(doc);
        doc->SetChildFrame(nullptr);
        close(doc);
    }
}

} // namespace

namespace {

// Documents in their frames of a main frame, whose status bar shows the active one's connection.
class CLindralDocStatusTest : public CLindralDocPortalTest
{
protected:
    std::string connection_text() const
    {
        CLindralStatusBar* bar = main->GetStatusBar();
        // The pane is found by its command, not by a fixed position, and the text is trimmed so
        // that padding does not affect the comparison.
        return bar->GetPaneText(bar->CommandToIndex(status_pane::connection))
            .trimmed()
            .toStdString();
    }
};

TEST_F(CLindralDocStatusTest, AMissingBackEndIsNamedAndTheStatusBarSaysOffline)
{
    install();
    // No such file is created, and the name has a space and a letter outside ASCII, so the path
    // must also reach the question's text undamaged.
    const std::string gone = top + "/lib/user/gone ü.twc";
    const struct
    {
        const char* what;
        std::string prog_id, configuration;
        std::string reason; // below the question
        std::string logged;
    } cases[] = {
        {"no client configuration", BackendStandinProgID, gone,
         "Could not access requested twc file.\n" + gone,
         "Warning 034 : Could not access requested twc file."},
        {"an unregistered server", "Tevo.Application.gone", configuration(),
         "Tevo Automation not registered correctly.\nTevo.Application.gone",
         "Error 001 : Tevo Automation not registered correctly."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLindralDoc* doc = make_with_frame();
        doc->GetChildFrame()->show();
        // The status bar shows the active document's connection, so this frame has to be the
        // active one before the text is read.
        main->GetMdiArea()->setActiveSubWindow(doc->GetChildFrame());
        sElement* connection =
            doc->GetCoreDocument()->get_settings(types::sct, {types::erp, types::TevoConnection});
        set_text(connection, keys::twc, BackendStandinProgID);
        set_text(connection, keys::twc_filename, configuration());
        doc->ResetConnectionState();
        ASSERT_TRUE(doc->ConnectBackEnd());
        // Going online first means that "Offline" further down is a real change and not just the
        // pane's initial text.
        ASSERT_EQ(connection_text(), "Online");

        set_text(connection, keys::twc, c.prog_id);
        set_text(connection, keys::twc_filename, c.configuration);
        doc->ResetConnectionState();
        // Leaves only the question of the failing attempt, so the list can be compared as a whole:
        // the dialog's text, a blank line, then the reason and the name it concerns.
        prompts.texts.clear();
        EXPECT_FALSE(doc->ConnectBackEnd()); // no answer queued: Cancel
        EXPECT_EQ(prompts.texts,
                  std::vector<std::string>{OnlineDialog::text + std::string("\n\n") + c.reason});
        EXPECT_EQ(doc->GetConnectionState(), CLindralDoc::offline);
        EXPECT_EQ(connection_text(), "Offline");
        const std::string log = read_file(top + "/logs/" + LogFileName);
        // Searches for the line instead of comparing the log, which holds other entries too, and
        // prints the whole log if the line is not there.
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        main->destroy_frame(doc);
        doc->SetChildFrame(nullptr);
        close(doc);
    }
}

} // namespace
