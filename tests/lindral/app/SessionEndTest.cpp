// The end of the user's session (SIGTERM at logout) while a call waits on the stack: a message
// box, a property sheet, the file dialog, the not-responding prompt inside an outgoing call, and
// a call the program serves waiting on a back end that holds its answer. The wait gives up within
// moments, the program ends only after it has returned (so nothing it still uses is freed under
// it), and the end saves as File/Exit does.
#include "AppTestKit.h"

#include <app/CDocTemplate.h>
#include <app/CLindralApp.h>
#include <app/CMainFrame.h>
#include <backend/TevoMessageFilter.h>
#include <shell/servers/ComServers.h>

#include <com/COleMessageFilter.h>

#include <platform/AppProfile.h>
#include <platform/FileDialog.h>
#include <platform/Prompt.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace app_test;

namespace {

constexpr CLSID document_class = make_guid("AC530B08-C714-11D2-AB30-0008C782F290");

QApplication& qt()
{
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

class SessionEndTest;

// One kind of wait that holds the stack when the session ends.
struct WaitCase
{
    const char* name;
    // Milliseconds from the start of the wait to the signal.
    int signal_after_ms;
    // The back end answers Execute only after this many milliseconds (0: at once).
    int back_end_delay_ms;
    // Whether a modal window is up when the signal comes (else a call waits for its server).
    bool modal;
    void (*wait)(SessionEndTest& test);
};

void PrintTo(const WaitCase& wait, std::ostream* out)
{
    *out << wait.name;
}

class SessionEndTest : public AppFixture, public ::testing::WithParamInterface<WaitCase>
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        served.push_back(document_class);
    }
    void TearDown() override
    {
        prompt_presenter().install(&prompts);
        file_dialog_presenter().install(nullptr);
        if (app) {
            if (!exited)
                app->ExitInstance();
            app.reset();
        }
        AppFixture::TearDown();
    }
    bool start()
    {
        app = std::make_unique<CLindralApp>(qt());
        return app->InitInstance({}, 1);
    }
    void exit()
    {
        app->ExitInstance();
        exited = true;
    }
    // A workplace document saved by an earlier run of the local installation, which ended
    // cleanly; the program now starts again and reopens it.
    std::string reopened_document()
    {
        make_local();
        write_setting_int(true, "Settings", "LindralClosedCorrectly", 1);
        write_setting_string(true, "Settings", "First Time", "0");
        write_setting_string(true, "Settings", "LastDocName", "-");
        EXPECT_TRUE(start());
        app->OnFileNew();
        CLindralDoc* doc = app->GetActiveDocument();
        EXPECT_NE(doc, nullptr);
        if (!doc)
            return {};
        EXPECT_TRUE(doc->DoFileSave());
        const std::string path = doc->GetPathName();
        exit();
        app.reset();
        exited = false;
        EXPECT_EQ(read_setting_string(true, "Settings", "LastDocName"), path);
        EXPECT_TRUE(start());
        return path;
    }
    CLindralDoc* document() const
    {
        const auto& documents = app->GetDocTemplate()->documents();
        return documents.empty() ? nullptr : dynamic_cast<CLindralDoc*>(documents.front());
    }

    std::unique_ptr<CLindralApp> app;
    bool exited = false;
};

void message_box(SessionEndTest&)
{
    const Prompt prompt = Prompt::YesNo("Lindral", "Go on?");
    EXPECT_EQ(prompt.DoModal(CLindralApp::instance()->GetMainFrame()), IDNO);
}

void property_sheet(SessionEndTest&)
{
    EXPECT_NE(CLindralApp::instance()->GetMainFrame()->ShowOptions(), IDOK);
}

void file_dialog(SessionEndTest&)
{
    FileDialogRequest request;
    request.filter = "Lindral Documents (*.lxd)";
    std::string path;
    EXPECT_FALSE(PromptFileName(request, CLindralApp::instance()->GetMainFrame(), path));
}

// The portal asks for a session start, as the bus delivers it to the program's Weft server.
void served_session_start(SessionEndTest&)
{
    auto* weft = new CWeft;
    weft->AddRef();
    EXPECT_EQ(weft->StartApplication("SESSION", "", "0"), S_OK);
    weft->Release();
}

// The back end keeps the call past the message-pending delay, and the user is asked whether to
// keep waiting.
void not_responding_prompt(SessionEndTest& test)
{
    auto* filter = dynamic_cast<TevoMessageFilter*>(COleMessageFilter::Registered());
    ASSERT_NE(filter, nullptr);
    filter->EnableNotRespondingDialog(true);
    filter->SetMessagePendingDelay(100);
    filter->SetPromptDelay(200);
    served_session_start(test);
}

const WaitCase wait_cases[] = {
    {"MessageBox", 300, 0, true, message_box},
    {"PropertySheet", 300, 0, true, property_sheet},
    {"FileDialog", 300, 0, true, file_dialog},
    {"ServedCallOnAHeldBackEnd", 500, 6000, false, served_session_start},
    {"NotRespondingPromptOfAHeldCall", 1500, 6000, true, not_responding_prompt},
};

// Each wait gives up within moments of the signal, the main window closes only after it has
// returned, and the run ends as File/Exit ends it: the modified document saved without a
// question, the run marked as closed correctly, the document remembered for the next start.
TEST_P(SessionEndTest, TheWaitGivesUpAndTheProgramEndsAfterItHasReturned)
{
    const WaitCase& wait = GetParam();
    install();
    const std::string path = reopened_document();
    ASSERT_NE(document(), nullptr);
    ASSERT_EQ(document()->GetPathName(), path);
    ASSERT_TRUE(document()->ConnectBackEnd());
    ASSERT_NE(document()->GetLink(), nullptr);
    document()->SetModifiedFlag(true);
    // Only a save at the end writes the file again.
    const auto long_ago = std::filesystem::last_write_time(path) - std::chrono::hours(24);
    std::filesystem::last_write_time(path, long_ago);
    BackendSwitches faults;
    faults.delay_ms = wait.back_end_delay_ms;
    set_switches(faults);
    // The real dialogs, not the test's answers.
    prompt_presenter().install(nullptr);
    file_dialog_presenter().install(nullptr);
    ASSERT_TRUE(app->GetMainFrame()->isVisible());

    QElapsedTimer since_signal;
    bool modal_up = false;
    QTimer::singleShot(wait.signal_after_ms, [&] {
        modal_up = QApplication::activeModalWidget() != nullptr;
        since_signal.start();
        ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    });
    // A wait that the end leaves alone is ended from here, so that the test fails, not hangs.
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
                dialog->reject();
    });
    rescue.start(wait.signal_after_ms + 8000);

    wait.wait(*this);
    const qint64 waited_after_signal = since_signal.isValid() ? since_signal.elapsed() : -1;
    const bool open_when_returned = app->GetMainFrame()->isVisible();
    rescue.stop();

    ASSERT_TRUE(since_signal.isValid()) << "the wait ended before the signal";
    EXPECT_EQ(modal_up, wait.modal);
    EXPECT_GE(waited_after_signal, 0);
    EXPECT_LT(waited_after_signal, 2000);
    EXPECT_TRUE(open_when_returned) << "the program ended under the waiting call";
    EXPECT_TRUE(serve_until([&] { return !app->GetMainFrame()->isVisible(); }, 8000));
    EXPECT_LT(since_signal.elapsed(), 5000) << "the end took too long";
    EXPECT_TRUE(prompts.texts.empty()) << prompts.texts.front();
    exit();
    EXPECT_GT(std::filesystem::last_write_time(path), long_ago);
    EXPECT_EQ(read_setting_int(true, "Settings", "LindralClosedCorrectly"), 1);
    EXPECT_EQ(read_setting_string(true, "Settings", "LastDocName"), path);
}

INSTANTIATE_TEST_SUITE_P(Waits, SessionEndTest, ::testing::ValuesIn(wait_cases),
                         [](const ::testing::TestParamInfo<WaitCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
