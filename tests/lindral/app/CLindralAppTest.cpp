// Start-up and shutdown of the application object: the registration runs, the first start, the
// start after an unclean exit, the command line's sign-on, a start for an automation client, a
// second copy, the placement, and the guarded open with Window Next and Previous.
#include "AppTestKit.h"

#include <app/CDocTemplate.h>
#include <app/CLindralApp.h>
#include <app/CMainFrame.h>
#include <app/SessionEnd.h>
#include <support/RecordingNavigator.h>
#include <app/ShellServices.h>

#include <model/bus/Vocabulary.h>
#include <model/bus/sEvent.h>
#include <model/bus/sPublisher.h>
#include <model/status/BrowserControl.h>
#include <model/text/StringIds.h>

#include <com/ClassFactory.h>
#include <com/ComApi.h>
#include <panes/NavigationView.h>
#include <platform/AppProfile.h>
#include <shell/servers/CSitewalker.h>
#include <platform/FileDialog.h>
#include <platform/IniFile.h>
#include <platform/Shell.h>

#include <QApplication>
#include <QDBusConnection>
#include <QImage>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace app_test;

namespace {

constexpr CLSID document_class = make_guid("AC530B08-C714-11D2-AB30-0008C782F290");

QApplication& qt()
{
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

std::string class_value(const std::string& key)
{
    RegKey k;
    std::string text;
    if (k.Open(HKEY_CLASSES_ROOT, key) != ERROR_SUCCESS || k.QueryString("", text) != ERROR_SUCCESS)
        return "<none>";
    return text;
}

class CLindralAppTest : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        served.push_back(document_class);
    }
    void TearDown() override
    {
        if (app) {
            if (!exited)
                app->ExitInstance();
            app.reset();
        }
        AppFixture::TearDown();
    }
    bool start(const std::vector<std::string>& args, int show = 1)
    {
        app = std::make_unique<CLindralApp>(qt());
        return app->InitInstance(args, show);
    }
    void exit()
    {
        app->ExitInstance();
        exited = true;
    }
    // A later start: the last one ended cleanly and was not the first.
    static void started_before(const std::string& last_document = "-")
    {
        write_setting_int(true, "Settings", "LindralClosedCorrectly", 1);
        write_setting_string(true, "Settings", "First Time", "0");
        write_setting_string(true, "Settings", "LastDocName", last_document);
    }
    std::size_t document_count() const { return app->GetDocTemplate()->documents().size(); }
    CDocument* document(std::size_t i) const { return app->GetDocTemplate()->documents()[i]; }
    // A saved workplace document, closed again; its path.
    std::string saved_document()
    {
        app->OnFileNew();
        CLindralDoc* doc = app->GetActiveDocument();
        EXPECT_NE(doc, nullptr);
        if (!doc)
            return {};
        EXPECT_TRUE(doc->DoFileSave());
        const std::string path = doc->GetPathName();
        doc->OnCloseDocument();
        EXPECT_TRUE(std::filesystem::exists(path));
        return path;
    }
    // A document saved by an earlier run of the local installation, which has ended; its path.
    std::string saved_by_an_earlier_run()
    {
        make_local();
        started_before();
        EXPECT_TRUE(start({}));
        const std::string path = saved_document();
        exit();
        app.reset();
        exited = false;
        return path;
    }
    // The main window's placement as a run stores it: the frame's edges, right and bottom
    // exclusive, four 32-bit numbers in the machine's byte order.
    static void store_frame_rect(std::int32_t left, std::int32_t top, std::int32_t right,
                                 std::int32_t bottom)
    {
        AppProfile profile("Tevo", "Lindral");
        const std::int32_t edges[4] = {left, top, right, bottom};
        std::vector<unsigned char> data(16);
        std::memcpy(data.data(), edges, 16);
        ASSERT_TRUE(profile.WriteProfileBinary("Options", "FrameRect", data));
    }
    std::unique_ptr<CLindralApp> app;
    bool exited = false;
};

TEST_F(CLindralAppTest, RegisterAndUnregisterRunsWriteOurRegistryAndEnd)
{
    EXPECT_FALSE(start({"/REGSERVER"}));
    EXPECT_EQ(app->GetMainFrame(), nullptr);
    EXPECT_EQ(class_value(".lxd"), "Lindral.Document");
    const std::string command = class_value("Lindral.Document\\shell\\open\\command");
    EXPECT_EQ(command.substr(0, 1), "\"");
    EXPECT_NE(command.find("\" \"%1\""), std::string::npos) << command;
    const std::string server =
        class_value("CLSID\\" + StringFromCLSID(document_class) + "\\LocalServer32");
    EXPECT_EQ(server.front(), '"');
    EXPECT_EQ(server.back(), '"');
    EXPECT_EQ(class_value("Lindral.Document\\CLSID"), StringFromCLSID(document_class));
    // The desktop's own registration of the type, in the user's data folder.
    const std::string package = top + "/data/mime/packages/lindral.xml";
    const std::string entry = top + "/data/applications/lindral.desktop";
    EXPECT_TRUE(std::filesystem::exists(package));
    EXPECT_NE(read_file(entry).find("\nMimeType=application/x-lindral-workplace;\n"),
              std::string::npos);
    exit();
    EXPECT_EQ(read_setting_int(true, "Settings", "LindralClosedCorrectly"), 1);

    app.reset();
    exited = false;
    EXPECT_FALSE(start({"/unregserver"}));
    EXPECT_EQ(class_value(".lxd"), "<none>");
    EXPECT_EQ(class_value("Lindral.Document"), "<none>");
    EXPECT_EQ(class_value("CLSID\\" + StringFromCLSID(document_class)), "<none>");
    EXPECT_FALSE(std::filesystem::exists(package));
    EXPECT_FALSE(std::filesystem::exists(entry));
}

TEST_F(CLindralAppTest, TheFirstStartRunsTheWizardAndMarksTheFirstStartDone)
{
    make_local();
    ASSERT_TRUE(start({}));
    EXPECT_EQ(wizard_runs, 1);
    ASSERT_EQ(document_count(), 1u);
    EXPECT_EQ(document(0)->GetTitle(), "Untitled1.lxd");
    EXPECT_EQ(setting("First Time"), "0");
    EXPECT_EQ(read_setting_int(true, "Settings", "LindralClosedCorrectly"), 0);
    EXPECT_EQ(app->GetMainFrame()->windowTitle(), "Lindral");
    exit();
    EXPECT_EQ(read_setting_int(true, "Settings", "LindralClosedCorrectly"), 1);
}

// The marker of a running program is on disk before the first document opens and when the
// start-up returns (a client may open documents from then on), even when its write is held up:
// here another writer holds the settings file's lock for a while.
TEST_F(CLindralAppTest, TheRunningMarkerIsOnDiskBeforeAnyDocumentOpens)
{
    make_local();
    const std::string file = get_settings_file_path(true);
    const auto marker = [&file] {
        return IniFile::GetPrivateProfileInt("Settings", "LindralClosedCorrectly", -1, file);
    };
    const struct
    {
        std::vector<std::string> args;
        int wizard_runs;
    } cases[] = {{{}, 1}, {{"-Embedding"}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "first start" : c.args.front());
        app.reset();
        exited = false;
        write_setting_int(true, "Settings", "LindralClosedCorrectly", 1);
        write_setting_string(true, "Settings", "First Time", ""); // a first start
        int runs = 0;
        int marker_at_open = -1;
        CLindralDoc::sign_on_wizard().install([&](CLindralDoc&, QWidget*) {
            ++runs;
            marker_at_open = marker();
            return IDOK;
        });
        std::latch locked(1);
        std::thread other_writer([&] {
            QLockFile lock(QString::fromStdString(file + ".lock"));
            const bool held = lock.lock();
            locked.count_down();
            EXPECT_TRUE(held);
            if (held)
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
        });
        locked.wait();
        const bool started = start(c.args);
        const int marker_at_return = marker();
        other_writer.join();
        ASSERT_TRUE(started);
        EXPECT_EQ(marker_at_return, 0);
        EXPECT_EQ(runs, c.wizard_runs);
        if (runs) {
            EXPECT_EQ(marker_at_open, 0);
        }
        exit();
        EXPECT_EQ(marker(), 1);
    }
}

TEST_F(CLindralAppTest, ACancelledWizardEndsTheFirstStart)
{
    make_local();
    wizard_answer = IDCANCEL;
    EXPECT_FALSE(start({}));
    exit();
    EXPECT_EQ(read_setting_int(true, "Settings", "LindralClosedCorrectly"), 1);
}

TEST_F(CLindralAppTest, AfterAnUncleanExitANamedDocumentIsNotOpened)
{
    const std::string path = saved_by_an_earlier_run();
    write_setting_int(true, "Settings", "LindralClosedCorrectly", 0); // a crash
    ASSERT_TRUE(start({path}));
    EXPECT_EQ(document_count(), 0u);
    EXPECT_EQ(setting("LastDocName"), "-");
    EXPECT_EQ(wizard_runs, 1); // the saved document's own
}

TEST_F(CLindralAppTest, TheLastDocumentIsReopenedAndTheFiveSwitchesSignOnInstead)
{
    make_local();
    started_before();
    ASSERT_TRUE(start({}));
    const std::string path = saved_document();
    exit();
    const struct
    {
        std::vector<std::string> args;
        const char* title;
    } cases[] = {
        {{}, "Untitled1.lxd"},
        {{"-cfg:demo.twc", "-usr:u7", "-com:100", "-ver:2", "-prj:M1"}, "u7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        app.reset();
        exited = false;
        started_before(path);
        ASSERT_TRUE(start(c.args));
        ASSERT_EQ(document_count(), 1u);
        EXPECT_EQ(document(0)->GetTitle(), c.title);
        exit();
    }
    // The signed-on document was not saved: the documents folder holds the first one only.
    int documents = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        documents += entry.path().extension() == ".lxd";
    EXPECT_EQ(documents, 1);
    EXPECT_EQ(wizard_runs, 1);
}

// A document signed on from the command line has no file: the next start has nothing to reopen
// and reports nothing, also when an earlier run recorded the document's placeholder name.
TEST_F(CLindralAppTest, AfterACommandLineSignOnTheNextStartOpensNothingAndShowsNoError)
{
    make_local();
    started_before();
    ASSERT_TRUE(start({"-cfg:demo.twc", "-usr:u7", "-com:100", "-ver:2", "-prj:M1"}));
    ASSERT_EQ(document_count(), 1u);
    exit();
    EXPECT_NE(setting("LastDocName"), "tempFileName");
    for (bool recorded_by_an_earlier_run : {false, true}) {
        SCOPED_TRACE(recorded_by_an_earlier_run);
        if (recorded_by_an_earlier_run)
            write_setting_string(true, "Settings", "LastDocName", "tempFileName");
        app.reset();
        exited = false;
        prompts.texts.clear();
        ASSERT_TRUE(start({}));
        EXPECT_EQ(prompts.count_of(string_ids::CannotOpenMissing), 0);
        EXPECT_TRUE(prompts.texts.empty());
        EXPECT_TRUE(notices.empty());
        exit();
    }
}

// The main window starts centred on the screen, at its remembered size, and a document's child
// frame opens maximised.
TEST_F(CLindralAppTest, TheMainWindowStartsCentredAndChildFramesOpenMaximised)
{
    // The first start: a new document, made through the template.
    make_local();
    ASSERT_TRUE(start({}));
    CMainFrame* main = app->GetMainFrame();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->isVisible());
    const QRect screen = main->screen()->availableGeometry();
    const QPoint centre = main->frameGeometry().center();
    EXPECT_LE(std::abs(centre.x() - screen.center().x()), 2);
    EXPECT_LE(std::abs(centre.y() - screen.center().y()), 2);
    ASSERT_EQ(document_count(), 1u);
    CChildFrame* frame = main->frame_of(document(0));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isMaximized());
    // The next start keeps the size it left with, centred again.
    main->resize(700, 500);
    main->store_placement();
    exit();
    app.reset();
    exited = false;
    started_before();
    ASSERT_TRUE(start({}));
    main = app->GetMainFrame();
    EXPECT_EQ(main->size(), QSize(700, 500));
    EXPECT_LE(std::abs(main->frameGeometry().center().x() - screen.center().x()), 2);
    EXPECT_LE(std::abs(main->frameGeometry().center().y() - screen.center().y()), 2);
}


// Answers the save dialog with the folder and name a user types: no extension.
class TypedSaveName : public FileDialogPresenter
{
public:
    explicit TypedSaveName(std::string typed) : typed(std::move(typed)) {}
    bool present(const FileDialogRequest& request, QWidget*, std::string& path) override
    {
        offered = request.file_name;
        path = typed;
        return true;
    }
    std::string typed;
    std::string offered;
};

TEST_F(CLindralAppTest, SaveAsGivesANameTypedWithoutExtensionTheDocumentExtension)
{
    make_local();
    started_before();
    ASSERT_TRUE(start({"-cfg:demo.twc", "-usr:demo", "-com:100", "-ver:2", "-prj:M1"}));
    ASSERT_EQ(document_count(), 1u);
    ASSERT_EQ(document(0)->GetTitle(), "demo");
    const std::string folder = top + "/Documents";
    std::filesystem::create_directories(folder);
    const struct
    {
        std::string typed;
        std::string stored;
    } cases[] = {
        {folder + "/demo", folder + "/demo.lxd"},
        {folder + "/second.lxd", folder + "/second.lxd"},
        {folder + "/third.old", folder + "/third.old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TypedSaveName dialog(c.typed);
        ScopedService<FileDialogPresenter*> in_use(file_dialog_presenter(), &dialog);
        ASSERT_TRUE(app->GetMainFrame()->route_command(command_id::FileSaveAs));
        EXPECT_EQ(document(0)->GetPathName(), c.stored);
        EXPECT_TRUE(std::filesystem::exists(c.stored));
        EXPECT_FALSE(c.typed != c.stored && std::filesystem::exists(c.typed));
        if (&c == &cases[0]) {
            // The new document is offered under its title with the extension.
            EXPECT_EQ(dialog.offered, "demo.lxd");
        }
    }
}

TEST_F(CLindralAppTest, StartedForAClientItStaysHiddenAndEndsWithItsLastLock)
{
    int ended = 0;
    ScopedService<std::function<void()>> end(all_objects_released(), [&] { ++ended; });
    make_local();
    ASSERT_TRUE(start({"-Embedding"}));
    ASSERT_NE(app->GetMainFrame(), nullptr);
    EXPECT_FALSE(app->GetMainFrame()->isVisible());
    EXPECT_EQ(document_count(), 0u);
    EXPECT_EQ(wizard_runs, 0);
    EXPECT_EQ(app->GetClassObjectResult(), S_OK);
    // A client's object holds the program.
    ComPtr<IDispatch> object;
    ASSERT_EQ(CoCreateInstance(document_class, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                               object.put_void()),
              S_OK);
    EXPECT_EQ(AfxOleGetObjectCount(), 1);
    object.reset();
    EXPECT_EQ(ended, 1);
}

TEST_F(CLindralAppTest, ASecondCopyFindsTheClassTakenAndRunsOn)
{
    QDBusConnection first =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "first-copy");
    ASSERT_TRUE(first.registerService(QString::fromStdString(ClassBusName(document_class))));
    started_before();
    EXPECT_TRUE(start({}));
    EXPECT_EQ(app->GetClassObjectResult(), CO_E_OBJISREG);
    ASSERT_NE(app->GetMainFrame(), nullptr);
    EXPECT_TRUE(app->GetMainFrame()->isVisible());
    exit();
    first.unregisterService(QString::fromStdString(ClassBusName(document_class)));
    QDBusConnection::disconnectFromBus("first-copy");
}

TEST_F(CLindralAppTest, APlacementMostlyOffTheScreenIsDropped)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const struct
    {
        int left, top, right, bottom;
        bool kept;
        QRect placed; // where a kept one comes up
    } cases[] = {
        {10, 20, 410, 320, true, QRect(10, 20, 400, 300)},
        {screen.width() - 5, 0, screen.width() + 400, 300, false, {}},
        {-400, 10, 5, 300, false, {}},
        // 10 by 10 pixels show: kept, and moved onto the screen whole.
        {screen.width() - 10, screen.height() - 10, screen.width() + 100, screen.height() + 100,
         true, QRect(screen.width() - 110, screen.height() - 110, 110, 110)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        ASSERT_NO_FATAL_FAILURE(store_frame_rect(c.left, c.top, c.right, c.bottom));
        CLindralApp placed(qt());
        placed.LoadPlacement();
        EXPECT_EQ(!placed.GetFrameRect().isNull(), c.kept);
        if (c.kept) {
            EXPECT_EQ(placed.GetFrameRect(), c.placed);
        }
    }
    // Not 16 bytes: no rectangle.
    AppProfile profile("Tevo", "Lindral");
    ASSERT_TRUE(profile.WriteProfileBinary("Options", "FrameRect", {1, 2, 3}));
    CLindralApp placed(qt());
    placed.LoadPlacement();
    EXPECT_TRUE(placed.GetFrameRect().isNull());
}

TEST_F(CLindralAppTest, AWindowPlacedOutsideEveryScreenComesUpOnThePrimaryOne)
{
    ASSERT_NO_FATAL_FAILURE(store_frame_rect(5000, 100, 5600, 500)); // a monitor that is gone
    make_local();
    started_before();
    ASSERT_TRUE(start({}));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect placed = app->GetMainFrame()->frameGeometry();
    EXPECT_TRUE(screen.contains(placed))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
}

// A placement saved at a smaller scale or on a larger screen is larger than the screen it comes
// back to, or hangs over its edges: the window keeps its title bar, menus and status bar in
// sight.
TEST_F(CLindralAppTest, AKeptPlacementIsFittedOntoTheScreenItLandsOn)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int w = screen.width();
    const int h = screen.height();
    const int x = screen.left();
    const int y = screen.top();
    const struct
    {
        const char* name;
        int left, top, right, bottom; // as stored: right and bottom exclusive
        QRect placed;
        bool fills; // the frame then takes the whole screen
    } cases[] = {
        // 1.3325 times the screen, where centring it at twice the scale put it.
        {"LargerThanTheScreen", x - w / 6, y - h / 7, x - w / 6 + w * 4 / 3, y - h / 7 + h * 4 / 3,
         screen, true},
        {"WiderThanTheScreen", x + 30, y + 40, x + 30 + w + 200, y + 40 + h / 2,
         QRect(x, y + 40, w, h / 2), false},
        {"OverTheLeftAndTopEdges", x - 100, y - 50, x + 600, y + 350, QRect(x, y, 700, 400), false},
        {"OverTheRightEdge", x + w - 100, y + 60, x + w + 550, y + 460,
         QRect(x + w - 650, y + 60, 650, 400), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(store_frame_rect(c.left, c.top, c.right, c.bottom));
        {
            CLindralApp placed(qt());
            placed.LoadPlacement();
            EXPECT_EQ(placed.GetFrameRect(), c.placed);
        }
        make_local();
        started_before();
        ASSERT_TRUE(start({}));
        CMainFrame* main = app->GetMainFrame();
        const QRect frame = main->frameGeometry();
        EXPECT_TRUE(screen.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        if (c.fills) {
            EXPECT_EQ(frame.size(), screen.size());
        } else if (c.placed.width() < w) {
            EXPECT_EQ(main->size(), c.placed.size());
        } else {
            EXPECT_EQ(frame.width(), w);
            EXPECT_EQ(main->height(), c.placed.height());
        }
        exit();
        app.reset();
        exited = false;
    }
}

TEST_F(CLindralAppTest, MaximizedTurnsNormalShowCommandsOnly)
{
    const struct
    {
        int requested;
        int shown;
    } cases[] = {{1, 3}, {5, 3}, {10, 3}, {7, 7}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        started_before();
        ASSERT_TRUE(AppProfile("Tevo", "Lindral").WriteProfileInt("Options", "Maximized", 1));
        app.reset();
        exited = false;
        ASSERT_TRUE(start({}, c.requested));
        EXPECT_EQ(app->GetShowCommand(), c.shown);
        if (c.shown == 7) {
            EXPECT_TRUE(app->GetMainFrame()->isMinimized());
        }
        exit();
    }
}

// The placement follows the main window's state: a maximized window is remembered as maximized
// without a rectangle of its own, and a window minimized afterwards is no longer maximized.
TEST_F(CLindralAppTest, MaximizingRecordsMaximizedWithoutARectangleAndMinimizingClearsIt)
{
    const auto stored = [] {
        AppProfile profile("Tevo", "Lindral");
        std::vector<unsigned char> data;
        EXPECT_TRUE(profile.GetProfileBinary("Options", "FrameRect", data));
        return std::make_pair(profile.GetProfileInt("Options", "Maximized", -1), data);
    };
    const std::vector<unsigned char> empty_rectangle(16, 0);
    for (const bool minimized_afterwards : {false, true}) {
        SCOPED_TRACE(minimized_afterwards);
        make_local();
        started_before();
        ASSERT_TRUE(start({}));
        CMainFrame* main = app->GetMainFrame();
        main->showMaximized();
        QCoreApplication::processEvents();
        if (minimized_afterwards) {
            main->showMinimized();
            QCoreApplication::processEvents();
        }
        exit();
        const auto [maximized, rectangle] = stored();
        if (minimized_afterwards) {
            EXPECT_EQ(maximized, 0);
        } else {
            EXPECT_EQ(maximized, 1);
            EXPECT_EQ(rectangle, empty_rectangle);
        }
        app.reset();
        exited = false;
    }
}

TEST_F(CLindralAppTest, GuardedOpenRefusesMissingAndAsksForBackupDocuments)
{
    started_before();
    ASSERT_TRUE(start({}));
    EXPECT_EQ(app->OpenDocumentFile(top + "/missing.lxd"), nullptr);
    EXPECT_EQ(prompts.count_of(string_ids::CannotOpenMissing), 1);
    EXPECT_NE(prompts.texts.back().find(top + "/missing.lxd"), std::string::npos);
    EXPECT_EQ(setting("LastDocName"), "-");

    write_file(top + "/~$a.lxb", "");
    prompts.answers = {IDNO};
    EXPECT_EQ(app->OpenDocumentFile(top + "/~$a.lxb"), nullptr);
    EXPECT_EQ(prompts.count_of(string_ids::BackupDocumentWarning), 1);
    EXPECT_EQ(document_count(), 0u);
    // The same name in capitals is no backup document: nothing is asked.
    write_file(top + "/~$a.LXB", "");
    static_cast<void>(app->OpenDocumentFile(top + "/~$a.LXB"));
    EXPECT_EQ(prompts.count_of(string_ids::BackupDocumentWarning), 1);
}

TEST_F(CLindralAppTest, OpeningTwiceTellsAndActivatesAndNextPreviousWrap)
{
    make_local();
    started_before();
    ASSERT_TRUE(start({}));
    const std::string one = saved_document();
    const std::string two = saved_document();
    const std::string three = saved_document();
    ASSERT_EQ(document_count(), 0u);
    CLindralDoc* a = app->OpenDocumentFile(one);
    ASSERT_NE(a, nullptr);
    // With one document, Next reopens it quietly.
    app->OnWindowNext();
    EXPECT_EQ(prompts.count_of(string_ids::DocumentAlreadyOpen), 0);
    EXPECT_EQ(app->GetActiveDocument(), a);
    CLindralDoc* b = app->OpenDocumentFile(two);
    CLindralDoc* c = app->OpenDocumentFile(three);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(app->GetActiveDocument(), c);

    EXPECT_EQ(app->OpenDocumentFile(one), a);
    EXPECT_EQ(prompts.count_of(string_ids::DocumentAlreadyOpen), 1);
    EXPECT_EQ(document_count(), 3u);
    EXPECT_EQ(app->GetActiveDocument(), a);

    const struct
    {
        bool next;
        CLindralDoc* want;
    } steps[] = {{false, c}, {false, b}, {false, a}, {true, b}, {true, c}, {true, a}};
    for (const auto& step : steps) {
        if (step.next)
            app->OnWindowNext();
        else
            app->OnWindowPrevious();
        EXPECT_EQ(app->GetActiveDocument(), step.want);
    }
    EXPECT_EQ(prompts.count_of(string_ids::DocumentAlreadyOpen), 1);
    EXPECT_EQ(app->GetMainFrame()->GetMdiArea()->subWindowList().size(), 3);
}

// The sign-on wizard's Pull-and-Link choice, made for each new document: at the first start and
// by File/New while another document is in front. The navigator control is a recording one.
TEST_F(CLindralAppTest, ANewDocumentShowsThePortalTabWhenItsWizardEnabledIt)
{
    NavigationView::set_browser_control_installed(true);
    NavigationView::set_sitewalker_available(true);
    DWORD cookie = 0;
    ComPtr<IClassFactory> factory(ClassFactory::of<RecordingNavigator>());
    ASSERT_EQ(CoRegisterClassObject(CSitewalker::control_class, factory.get(),
                                    CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    bool enable = true;
    CLindralDoc::sign_on_wizard().install([&](CLindralDoc& doc, QWidget*) {
        sElement* portal = doc.GetCoreDocument()->get_settings(types::gct, {types::tdn});
        static_cast<void>(portal->set_value(keys::enabled, sValue(enable ? 1L : 0L)));
        return IDOK;
    });
    const auto has_tab = [](CLindralDoc* doc) {
        CChildFrame* frame = doc ? doc->GetChildFrame() : nullptr;
        NavigationView* pane = frame ? frame->GetNavigationView() : nullptr;
        return pane && pane->get_portal_tab() != nullptr;
    };
    make_local();
    ASSERT_TRUE(start({})); // the first start: a new document through the wizard
    ASSERT_EQ(document_count(), 1u);
    CLindralDoc* first = app->GetActiveDocument();
    EXPECT_TRUE(has_tab(first));
    for (const bool enabled : {false, true, false}) {
        SCOPED_TRACE(enabled ? "File/New with Pull-and-Link" : "File/New without it");
        CLindralDoc* before = app->GetActiveDocument();
        enable = enabled;
        app->OnFileNew();
        CLindralDoc* made = app->GetActiveDocument();
        ASSERT_NE(made, before);
        EXPECT_EQ(has_tab(made), enabled);
    }
    EXPECT_TRUE(has_tab(first));
    exit();
    app.reset();
    exited = true;
    static_cast<void>(CoRevokeClassObject(cookie));
    NavigationView::set_browser_control_installed(false);
    NavigationView::set_sitewalker_available(false);
}

// A document signed on from the command line has no file: Next and Previous bring it forward
// as they do any other, without opening anything.
TEST_F(CLindralAppTest, NextAndPreviousSwitchToTheDocumentSignedOnFromTheCommandLine)
{
    make_local();
    started_before();
    ASSERT_TRUE(start({"-cfg:demo.twc", "-usr:u7", "-com:100", "-ver:2", "-prj:M1"}));
    ASSERT_EQ(document_count(), 1u);
    CLindralDoc* signed_on = app->GetActiveDocument();
    ASSERT_NE(signed_on, nullptr);
    app->OnFileNew();
    ASSERT_EQ(document_count(), 2u);
    CLindralDoc* made = app->GetActiveDocument();
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, signed_on);
    ASSERT_TRUE(made->DoFileSave());
    prompts.texts.clear();
    ObjectCore& core = ObjectCore::instance();
    const struct
    {
        bool next;
        CLindralDoc* want;
    } steps[] = {{true, signed_on}, {true, made}, {false, signed_on}, {false, made}};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.next ? "Next to " : "Previous to ") +
                     (step.want == signed_on ? "the signed-on document" : "the new document"));
        if (step.next)
            app->OnWindowNext();
        else
            app->OnWindowPrevious();
        EXPECT_EQ(prompts.texts, std::vector<std::string>{});
        EXPECT_EQ(app->GetActiveDocument(), step.want);
        EXPECT_EQ(app->GetMainFrame()->GetActiveDocument(), step.want);
        ASSERT_NE(core.get_active_container(), nullptr);
        EXPECT_EQ(core.get_active_container(), step.want->GetCoreDocument()->get_container());
        EXPECT_EQ(core.get_active_document(), step.want->GetCoreDocument());
        EXPECT_EQ(document_count(), 2u);
    }
    // The new document, active again, is the one a later start reopens.
    EXPECT_EQ(setting("LastDocName"), made->GetPathName());
}

} // namespace

namespace {

TEST_F(CLindralAppTest, TheFirstStartOfACentralInstallationTriesTheShortcutFourTimes)
{
    write_file(root + "/Lindral.ini", "[Settings]\nAutoShortcut=1\n");
    ASSERT_TRUE(start({}));
    ASSERT_TRUE(app->IsShortcutTimerRunning());
    for (int tick = 1; tick <= 4; ++tick) {
        SCOPED_TRACE(tick);
        EXPECT_TRUE(app->IsShortcutTimerRunning());
        app->AutoShortcutTimerProc();
        EXPECT_EQ(app->GetShortcutFailures(), tick);
    }
    EXPECT_FALSE(app->IsShortcutTimerRunning());
    // With no last document the program shows none.
    EXPECT_EQ(document_count(), 0u);
}

TEST_F(CLindralAppTest, TheFirstStartsShortcutOnTheDesktopStartsTheInstalledProgram)
{
    write_file(root + "/Lindral.ini", "[Settings]\nAutoShortcut=1\n");
    std::filesystem::create_directories(top + "/home/Desktop");
    ASSERT_TRUE(start({}));
    ASSERT_TRUE(app->IsShortcutTimerRunning());
    app->AutoShortcutTimerProc();
    EXPECT_FALSE(app->IsShortcutTimerRunning());
    const std::string entry = read_file(top + "/home/Desktop/Lindral.desktop");
    EXPECT_NE(entry.find("\nExec=" + root + "/bin/lindral\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon="), std::string::npos) << entry;
}

TEST_F(CLindralAppTest, AnOpenedDocumentIsAmongTheDesktopsRecentFiles)
{
    make_local();
    started_before();
    ASSERT_TRUE(start({}));
    const std::string path = saved_document();
    ASSERT_NE(app->OpenDocumentFile(path), nullptr);
    // The list is written beside the work after the opening.
    ShellFinishRecentDocuments();
    const std::string list = read_file(top + "/data/recently-used.xbel");
    EXPECT_NE(list.find(" href=\"file://" + path + "\""), std::string::npos) << list;
}

TEST_F(CLindralAppTest, NoShortcutTimerOnALocalOrALaterStart)
{
    write_file(root + "/Lindral.ini", "[Settings]\nAutoShortcut=1\n");
    make_local();
    ASSERT_TRUE(start({}));
    EXPECT_FALSE(app->IsShortcutTimerRunning());
    exit();
    app.reset();
    exited = false;
    forget_installation_facts();
    RegKey key;
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tevo\\Lindral", RegAccess::All),
              ERROR_SUCCESS);
    ASSERT_EQ(key.DeleteValue("Location"), ERROR_SUCCESS);
    forget_installation_facts();
    ASSERT_TRUE(start({})); // "First Time" is "0" now
    EXPECT_FALSE(app->IsShortcutTimerRunning());
}

TEST_F(CLindralAppTest, WindowCommandsNeedAnActiveDocumentAndRecentFilesKeepFour)
{
    make_local();
    started_before();
    ASSERT_TRUE(start({}));
    CMainFrame* frame = app->GetMainFrame();
    EXPECT_FALSE(frame->command_enabled(command_id::WindowNext));
    EXPECT_FALSE(frame->command_enabled(command_id::WindowPrevious));
    EXPECT_TRUE(frame->command_enabled(command_id::FileOpen));
    std::vector<std::string> paths;
    for (int i = 0; i < 5; ++i)
        paths.push_back(saved_document());
    ASSERT_NE(app->OpenDocumentFile(paths[0]), nullptr);
    // One open document: its child frame leaves nothing to move to.
    EXPECT_FALSE(frame->command_enabled(command_id::WindowNext));
    EXPECT_FALSE(frame->command_enabled(command_id::WindowPrevious));
    // Newest first, four at most; reopening moves a file to the front.
    const std::vector<std::string> want = {paths[0], paths[4], paths[3], paths[2]};
    EXPECT_EQ(app->GetRecentFiles(), want);
    EXPECT_TRUE(frame->command_enabled(command_id::FileMruFile1 + 3));
    exit();
    AppProfile profile("Tevo", "Lindral");
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File1"), paths[0]);
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File4"), paths[2]);
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File5"), "");
}

// The sign-on of a new document lists its name among the recent files as the wizard finishes,
// before anything of it is on disk: the name enters the list once the document is written.
TEST_F(CLindralAppTest, OnlyADocumentWrittenToDiskEntersTheRecentFiles)
{
    make_local();
    write_setting_int(true, "Settings", "LindralClosedCorrectly", 1); // a first start
    std::vector<std::string> listed_by_wizard;
    CLindralDoc::sign_on_wizard().install([&](CLindralDoc& doc, QWidget*) {
        listed_by_wizard.push_back(doc.GetPathName());
        CLindralApp::instance()->AddToRecentFileList(doc.GetPathName());
        return IDOK;
    });
    ASSERT_TRUE(start({}));
    CLindralDoc* doc = app->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(listed_by_wizard.size(), 1u);
    const std::string untitled = listed_by_wizard[0];
    ASSERT_EQ(std::filesystem::path(untitled).filename(), "Untitled1.lxd");
    ASSERT_FALSE(std::filesystem::exists(untitled));
    EXPECT_TRUE(app->GetRecentFiles().empty());
    CMainFrame* frame = app->GetMainFrame();
    EXPECT_FALSE(frame->command_enabled(command_id::FileMruFile1));
    app->AddToRecentFileList(root + "/never/written.lxd");
    EXPECT_TRUE(app->GetRecentFiles().empty());

    ASSERT_TRUE(doc->DoFileSave());
    ASSERT_TRUE(std::filesystem::exists(untitled));
    EXPECT_EQ(app->GetRecentFiles(), std::vector<std::string>{untitled});
    EXPECT_TRUE(frame->command_enabled(command_id::FileMruFile1));
    // Saved under another name: that name is written and listed first.
    const std::string renamed = root + "/notes.lxd";
    ASSERT_TRUE(doc->OnSaveDocument(renamed));
    ASSERT_TRUE(std::filesystem::exists(renamed));
    EXPECT_EQ(app->GetRecentFiles(), (std::vector<std::string>{renamed, untitled}));
    exit();
    AppProfile profile("Tevo", "Lindral");
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File1"), renamed);
}

TEST_F(CLindralAppTest, ADroppedWorkplaceDocumentIsOpened)
{
    make_local();
    started_before();
    ASSERT_TRUE(start({}));
    const std::string path = saved_document();
    app->OnFileNew();
    app->OnFileNew();
    ASSERT_EQ(document_count(), 2u);
    sPublisher source;
    sEvent dropped(types::dropped);
    static_cast<void>(dropped.set_value(keys::dropped_lindraldoc, sValue(path.c_str())));
    source.publish(dropped);
    ASSERT_EQ(document_count(), 3u);
    EXPECT_EQ(document(2)->GetPathName(), path);
    // Opened once: no document heard it a second time.
    EXPECT_EQ(prompts.count_of(string_ids::DocumentAlreadyOpen), 0);
}

} // namespace

namespace {

// The environment check runs before the main frame exists; a browser control too old is still
// told in a message box (string 1289), not in a status bar that is not there yet.
TEST_F(CLindralAppTest, ABrowserTooOldIsToldInAMessageBoxBeforeTheMainFrameExists)
{
    ShellServices services;
    services.CheckInstalledEnvironment = [] { ReportBrowserTooOld(); };
    ScopedService installed(shell_services(), services);
    started_before();
    ASSERT_TRUE(start({}));
    EXPECT_EQ(prompts.count_of(string_ids::BrowserTooOld), 1);
    EXPECT_TRUE(notices.empty());
}

TEST_F(CLindralAppTest, WhileTheMainFrameLivesNoticesAreMessageBoxes)
{
    started_before();
    ASSERT_TRUE(start({}));
    notify_user("The metamodel could not be read.");
    ASSERT_FALSE(prompts.texts.empty());
    EXPECT_EQ(prompts.texts.back(), "The metamodel could not be read.");
    EXPECT_TRUE(notices.empty());
    exit();
    app.reset();
    // The frame puts back what was there.
    notify_user("later");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "later");
}

} // namespace

namespace {

TEST_F(CLindralAppTest, ARefusedNewDocumentGoesWithItsChildFrame)
{
    make_local();
    started_before();
    ASSERT_TRUE(start({}));
    app->OnFileNew();
    ASSERT_EQ(document_count(), 1u);
    wizard_answer = IDCANCEL;
    app->OnFileNew();
    EXPECT_EQ(document_count(), 1u);
    EXPECT_EQ(app->GetMainFrame()->GetMdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(ObjectCore::instance().get_document_count(), 1);
    EXPECT_EQ(app->GetActiveDocument(), document(0));
}

} // namespace

// A logout (SIGTERM) ends the run as File/Exit ends it: the modified document is saved without a
// question nobody could answer, the run counts as closed correctly, and the next start opens the
// document again.
TEST_F(CLindralAppTest, SigtermEndsTheRunAsFileExitDoesAndTheNextStartReopensTheDocument)
{
    const std::string path = saved_by_an_earlier_run();
    started_before(path);
    ASSERT_TRUE(start({}));
    ASSERT_EQ(document_count(), 1u);
    document(0)->SetModifiedFlag(true);
    // Only a save at the end writes the file again.
    const auto long_ago = std::filesystem::last_write_time(path) - std::chrono::hours(24);
    std::filesystem::last_write_time(path, long_ago);
    prompts.texts.clear();

    ASSERT_TRUE(app->GetMainFrame()->isVisible());
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    // The signal reaches the event loop, which closes the main window as File/Exit does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (app->GetMainFrame()->isVisible() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(app->GetMainFrame()->isVisible());
    EXPECT_TRUE(prompts.texts.empty()) << prompts.texts.front();
    exit();
    EXPECT_GT(std::filesystem::last_write_time(path), long_ago);
    EXPECT_EQ(read_setting_int(true, "Settings", "LindralClosedCorrectly"), 1);
    EXPECT_EQ(read_setting_string(true, "Settings", "LastDocName"), path);

    app.reset();
    exited = false;
    ASSERT_TRUE(start({}));
    ASSERT_EQ(document_count(), 1u);
    EXPECT_EQ(document(0)->GetPathName(), path);
}

// The desktop knows the program by its entry, and its windows by its own icon, not Qt's.
TEST_F(CLindralAppTest, TheMainWindowAndItsChildFramesCarryTheProgramsIcon)
{
    started_before();
    ASSERT_TRUE(start({}));
    EXPECT_EQ(QGuiApplication::desktopFileName(), "lindral");
    app->OnFileNew();
    ASSERT_EQ(document_count(), 1u);
    const QImage own = ProgramIcon().pixmap(32, 32).toImage();
    ASSERT_FALSE(own.isNull());
    const QList<QMdiSubWindow*> children =
        app->GetMainFrame()->findChild<QMdiArea*>()->subWindowList();
    ASSERT_EQ(children.size(), 1);
    for (const QWidget* window : {static_cast<const QWidget*>(app->GetMainFrame()),
                                  static_cast<const QWidget*>(children[0])}) {
        SCOPED_TRACE(window->metaObject()->className());
        EXPECT_EQ(window->windowIcon().pixmap(32, 32).toImage(), own);
    }
}

// The application's windows hand the window manager every size of their icon when they are
// first shown: all of them carry the one icon, whose pictures are then decoded only once.
TEST_F(CLindralAppTest, TheWindowsShareOneProgramIcon)
{
    started_before();
    ASSERT_TRUE(start({}));
    app->OnFileNew();
    ASSERT_EQ(document_count(), 1u);
    const QList<QMdiSubWindow*> children =
        app->GetMainFrame()->findChild<QMdiArea*>()->subWindowList();
    ASSERT_EQ(children.size(), 1);
    const qint64 shared = QApplication::windowIcon().cacheKey();
    for (const QWidget* window : {static_cast<const QWidget*>(app->GetMainFrame()),
                                  static_cast<const QWidget*>(children[0])}) {
        SCOPED_TRACE(window->metaObject()->className());
        EXPECT_EQ(window->windowIcon().cacheKey(), shared);
    }
}
