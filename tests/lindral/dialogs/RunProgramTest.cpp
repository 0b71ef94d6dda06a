// The Run Program dialog over a real document record: the run-program list it fills from and
// keeps, the sessions it starts through the host, and the shortcut event it publishes.
#include <support/DialogTestKit.h>

#include <dialogs/RunProgram.h>

#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/bus/sSubscriber.h>
#include <model/core/DocumentStamper.h>
#include <document/OC_Document.h>

#include <support/ObjectCoreTestKit.h>

#include <QComboBox>
#include <QKeyEvent>

#include <memory>

using namespace dialog_test;

namespace {

// Records the id and stamp of each shortcut event it hears. An attribute without a string is kept
// as "", since a std::string must not be built from a null pointer.
class Shortcuts : public sSubscriber
{
public:
    Shortcuts() { subscribe(types::create_erp_shortcut_event, nullptr); }
    void process(sEvent& event) override
    {
        const char* id = event.get_value(keys::id).get_string();
        const char* stamp = event.get_value(sKey("stamp")).get_string();
        published.emplace_back(id ? id : "", stamp ? stamp : "");
    }
    std::vector<std::pair<std::string, std::string>> published;
};

class RunProgramTest : public core_test::CoreFixture
{
protected:
    void SetUp() override
    {
        // The base's set-up runs first, then the record is opened. The host is given the same
        // record that the dialogs receive, so both work on one run-program list.
        core_test::CoreFixture::SetUp();
        record = open_record(1);
        host.record = record;
    }

    std::vector<std::string> run_programs()
    {
        std::vector<std::string> ids;
        sElement* list = record->get_run_programs();
        // A record without a list gives an empty result, as the loop condition tests the pointer
        // first.
        for (int i = 0; list && i < list->get_n_members(); ++i)
            ids.push_back(text(list->get_member(i), keys::id));
        return ids;
    }

    std::vector<std::string> entries(RunProgram& dialog)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < dialog.session_box()->count(); ++i)
            texts.push_back(dialog.session_box()->itemText(i).toStdString());
        return texts;
    }

    // Runs the dialog with `code` typed and OK pressed; answers what it ended with.
    int run(const std::string& code, bool* stayed = nullptr)
    {
        // Each call builds a new dialog, so whatever carries over from one run to the next is held
        // by the record.
        RunProgram dialog(host, &host.window, record);
        ModalDriver driver({[&](QDialog&) {
            dialog.session_box()->setEditText(QString::fromStdString(code));
            button(dialog, "OK")->click();
            // Visibility is read before the reject below, which hides the dialog. If OK did not
            // close it, that reject ends the modal loop, and the IDCANCEL returned then comes from
            // this helper.
            if (stayed)
                *stayed = dialog.isVisible();
            if (dialog.isVisible())
                dialog.reject();
        }});
        const int result = dialog.DoModal();
        EXPECT_EQ(driver.stuck, 0);
        return result;
    }

    TestHost host;
    PromptRecorder prompts;
    OC_Document* record = nullptr;
};

} // namespace

// The program added last stands first. This is not alphabetical order: in the next test "SES01"
// comes before "OTHER".
TEST_F(RunProgramTest, ListsTheRunProgramsInOrderWithTheFirstSelected)
{
    record->add_run_program("B");
    record->add_run_program("A");
    RunProgram dialog(host, &host.window, record);
    dialog.OnInitDialog();
    EXPECT_EQ(entries(dialog), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(dialog.session_box()->currentText().toStdString(), "A");
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &f1);
    EXPECT_EQ(host.topics, std::vector<int>{21});
}

// Running the same code twice starts two sessions but leaves one entry, at the front. The box is
// refilled after each start.
TEST_F(RunProgramTest, OkStartsTheSessionAndPutsItFirstOnce)
{
    record->add_run_program("OTHER");
    EXPECT_EQ(run("SES01"), IDOK);
    EXPECT_EQ(run("SES01"), IDOK);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"startSession SES01", "FillRunProgramBox",
                                                    "startSession SES01", "FillRunProgramBox"}));
    EXPECT_EQ(run_programs(), (std::vector<std::string>{"SES01", "OTHER"}));
    EXPECT_TRUE(prompts.shown.empty());
}

// A refusal still ends the dialog with IDOK, but the code is not added and the box is not
// refilled.
TEST_F(RunProgramTest, RefusedSessionClosesTheDialogAndIsNotListed)
{
    host.starts = false;
    EXPECT_EQ(run("SES02"), IDOK);
    EXPECT_EQ(host.calls, std::vector<std::string>{"startSession SES02"});
    EXPECT_TRUE(run_programs().empty());
}

TEST_F(RunProgramTest, EmptyCodeAsksForOneAndTheDialogStays)
{
    bool stayed = false;
    // The IDCANCEL is from the helper's own reject; that the dialog refused to close is shown by
    // the flag.
    EXPECT_EQ(run("", &stayed), IDCANCEL);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(prompts.texts, std::vector<std::string>{"Enter a session code."});
    EXPECT_TRUE(host.calls.empty());
}

// The list holds 15 codes. After S1 to S16, the newest, S16, is in front, and S1 has gone, which
// leaves S2 at the end.
TEST_F(RunProgramTest, ASixteenthCodeDropsTheOldest)
{
    // GCC 12 warns falsely here (its bug 105651): std::string's operator+ on a literal, once
    // inlined, seems to it to copy bytes that overlap.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ(run("S" + std::to_string(i)), IDOK);
#pragma GCC diagnostic pop
    const std::vector<std::string> kept = run_programs();
    ASSERT_EQ(kept.size(), 15u);
    EXPECT_EQ(kept.front(), "S16");
    EXPECT_EQ(kept.back(), "S2");
}

TEST_F(RunProgramTest, CreateShortcutPublishesTheCodeStampedAndStays)
{
    Shortcuts shortcuts;
    RunProgram dialog(host, &host.window, record);
    dialog.OnInitDialog();
    // With no code typed, the handler must ask for one and publish nothing.
    dialog.OnCreateShortcut();
    EXPECT_TRUE(shortcuts.published.empty());
    EXPECT_EQ(prompts.texts, std::vector<std::string>{"Enter a session code."});

    dialog.session_box()->setEditText("SES03");
    // Shown without a modal loop, so the test can click the button itself and check afterwards
    // that the dialog is still open.
    dialog.show();
    dialog.shortcut_button()->click();
    ASSERT_EQ(shortcuts.published.size(), 1u);
    EXPECT_EQ(shortcuts.published[0].first, "SES03");
    // The expected stamp is made by stamping a fresh element with the same record. The check that
    // it is not empty matters too, as two missing stamps would compare equal.
    sElement stamped;
    DocumentStamper::stamp_with(record, &stamped);
    EXPECT_EQ(shortcuts.published[0].second, text(&stamped, sKey("stamp")));
    EXPECT_FALSE(shortcuts.published[0].second.empty());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(host.calls.empty());
}
