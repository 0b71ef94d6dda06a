// The program in the demo home, as scripts/run.sh starts it: the set-up script makes the home,
// and the program, signed on from the command line, connects to the back-end stand-in that the
// script registered. Its main window is grabbed as the user would see it, captioned "Lindral",
// with the document's child and "Online" in the status bar.
#include "AppTestKit.h"

#include <shell/CLindralStatusBar.h>
#include <shell/app/CDocTemplate.h>
#include <shell/app/CLindralApp.h>
#include <shell/app/CMainFrame.h>
#include <shell/app/CSplashWnd.h>
#include <shell/app/ProgramServices.h>
#include <shell/app/ShellServices.h>

#include <backend/EnvironmentCheck.h>
#include <backend/dialogs/OnlineDialog.h>
#include <backend/dialogs/SignOnPropertySheet.h>
#include <model/bus/Vocabulary.h>
#include <model/nodes/pxbNode.h>

#include <model/status/StatusPanes.h>
#include <panes/NavigationView.h>
#include <panes/TreeTab.h>
#include <panes/lxTreeCtrl.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace app_test;

namespace {

// Runs the real application against a demo home. A test calls set_up_demo() before it makes `app`,
// so that the program starts with the home's environment already in place.
class DemoRunTest : public AppFixture
{
protected:
    void TearDown() override
    {
        // The program ends while its services are still installed. A test that already ended it
        // leaves `app` null, which skips this step.
        if (app) {
            app->ExitInstance();
            app.reset();
        }
        // Environment variables belong to the process, so they would otherwise carry over into
        // later tests. Unsetting one that was never set does nothing.
        for (const char* name : {"XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR", "LINDRAL_DEMO_HOME"})
            ::unsetenv(name);
        shell_services().install({});
        pxbApplication::gif_converter().install({});
        AppFixture::TearDown();
    }
    // Runs the set-up script into a home of the test's own and takes its settings over.
    void set_up_demo()
    {
        demo = top + "/demo";
        // Only standard output is dropped; what the script writes to standard error still shows up
        // beside a failed test.
        const std::string command = std::string(LINDRAL_SOURCE_DIR) +
                                    "/scripts/demo-setup.sh --fresh --home " + demo + " --build " +
                                    LINDRAL_BUILD_DIR + " >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream env(demo + "/env.sh");
        ASSERT_TRUE(env);
        std::string line;
        while (std::getline(env, line)) {
            // Other lines of the file, such as comments, are passed over.
            if (line.rfind("export ", 0) != 0)
                continue;
            // The name starts after the seven characters of "export ". In "export A=/x" the sign
            // is at 8, so the name is one character from 7 and the value starts at 9. Only the
            // first sign splits, so a value may hold more of them.
            const std::size_t equals = line.find('=');
            ASSERT_NE(equals, std::string::npos);
            // The home's paths hold no character that the script had to quote.
            ::setenv(line.substr(7, equals - 7).c_str(), line.substr(equals + 1).c_str(), 1);
        }
        served.push_back(BackendStandinClsid);
        // Comes after the variables are set, so that whatever is looked up anew sees the demo
        // home.
        forget_installation_facts();
    }
    // The program as main() makes it: its own services, the wizard and the files of the build.
    void use_the_program()
    {
        lxPlace bitmaps("", "bitmap_directory");
        std::filesystem::create_directories(bitmaps.get_path());
        // copy_file fails when its target exists unless told to overwrite, so a bitmap already
        // there does no harm.
        for (const char* name : {"LXsplash.bmp", "signon.bmp"})
            std::filesystem::copy_file(std::string(LINDRAL_BITMAPS) + "/" + name,
                                       std::string(bitmaps.get_path()) + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        InstallProgramServices();
    }
    std::string connection_text() const
    {
        // Needs a running program with its main frame. The pane's text carries leading blanks, "
        // Online", so it is trimmed before it is compared.
        CLindralStatusBar* bar = app->GetMainFrame()->GetStatusBar();
        return bar->GetPaneText(bar->CommandToIndex(status_pane::connection)).trimmed().toStdString();
    }
    std::string message_text() const
    {
        CLindralStatusBar* bar = app->GetMainFrame()->GetStatusBar();
        return bar->GetPaneText(bar->CommandToIndex(status_pane::message)).trimmed().toStdString();
    }
    std::string demo;
    std::unique_ptr<CLindralApp> app;
};

// Notes every splash window that was shown.
class SplashSpy : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Installed on the application object, the filter sees the events of every widget, hence
        // the check of the class. Returning false leaves the events untouched.
        if (event->type() == QEvent::Show && qobject_cast<CSplashWnd*>(watched))
            ++shown;
        return false;
    }
    int shown = 0;
};

// Walks the sign-on wizard as a newcomer does: Next on every page, Finish on the last, noting
// what each page showed.
class WizardWalker
{
public:
    WizardWalker()
    {
        // InitInstance does not return while the wizard is open, so the walker works from a timer,
        // which fires inside the wizard's own event loop. The connection ends with the timer, a
        // member of the walker.
        QObject::connect(&timer, &QTimer::timeout, [this] { step(); });
        timer.start(10);
    }
    void step()
    {
        // With no modal window, or another one, the tick does nothing and the next one looks
        // again. A run without a wizard therefore leaves `pages` empty.
        auto* sheet = qobject_cast<SignOnPropertySheet*>(QApplication::activeModalWidget());
        if (!sheet || busy)
            return;
        // Next connects, and the connection serves events: one step at a time.
        busy = true;
        const int page = sheet->currentId();
        // The walker can stay on one page for several ticks; a page is noted once for each stay.
        if (pages.empty() || pages.back() != page)
            pages.push_back(page);
        if (page == SignOnWelcomePage::IDD) {
            if (auto* text = sheet->findChild<QLabel*>("1186"))
                welcome = text->text().toStdString();
        } else if (page == SignOnConfigPage::IDD) {
            // The columns of the preselected row are joined, each followed by "|".
            if (auto* list = sheet->findChild<QTreeWidget*>("1177"))
                if (QTreeWidgetItem* item = list->currentItem())
                    for (int column = 0; column < item->columnCount(); ++column)
                        configuration += item->text(column).toStdString() + "|";
        } else if (page == SignOnPMXPage::IDD) {
            // The first company, then its first model, as the user picks them.
            for (const char* id : {"1159", "1161"}) {
                auto* list = sheet->findChild<QTreeWidget*>(id);
                // One choice per tick. The first tick selects in 1159 and returns, the next finds
                // that done and selects in 1161, and the third finds both set and goes on to read
                // the lists. An empty list is passed over, and an existing choice is kept.
                if (list && list->topLevelItemCount() > 0 && !list->currentItem()) {
                    list->setCurrentItem(list->topLevelItem(0));
                    // This early return must clear the flag as well, or every later tick would be
                    // turned away.
                    busy = false;
                    return;
                }
            }
            // Every cell is followed by "|", so a row of M1, V1 and 1 adds "M1|V1|1|" to the text.
            for (const char* id : {"1159", "1161"})
                if (auto* list = sheet->findChild<QTreeWidget*>(id))
                    for (int row = 0; row < list->topLevelItemCount(); ++row)
                        for (int column = 0; column < list->columnCount(); ++column)
                            lists += list->topLevelItem(row)->text(column).toStdString() + "|";
        }
        QAbstractButton* finish = sheet->button(QWizard::FinishButton);
        if (finish->isVisible() && finish->isEnabled()) {
            finished = true;
            // Finish ends the wizard, after which InitInstance can go on.
            finish->click();
        } else if (++steps < 20) {
            // At most 19 calls of next() are made. The twentieth step rejects the wizard instead,
            // so a page that never lets the walker through ends in a failed check of `finished`
            // and not in a test that hangs.
            sheet->next();
        } else {
            sheet->reject();
        }
        // Cleared only after next() or click() has returned; ticks that fire while those serve
        // events are dropped at the top.
        busy = false;
    }
    QTimer timer;
    bool busy = false;
    bool finished = false;
    int steps = 0;
    std::vector<int> pages;
    std::string welcome;
    std::string configuration;
    std::string lists;
};

TEST_F(DemoRunTest, SignedOnFromTheCommandLineTheDemoShowsItsDocumentOnline)
{
    ASSERT_NO_FATAL_FAILURE(set_up_demo());
    // The test program has a single QApplication for its whole run, so each CLindralApp is given
    // that one.
    app = std::make_unique<CLindralApp>(*static_cast<QApplication*>(QCoreApplication::instance()));
    ASSERT_TRUE(app->InitInstance(
        {"-cfg:Tevo.Application", "-usr:demo", "-com:100", "-ver:1", "-prj:DEMO"}));
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    CLindralStatusBar* bar = frame->GetStatusBar();
    const int pane = bar->CommandToIndex(status_pane::connection);
    ASSERT_GE(pane, 0);
    // The connection may come up after InitInstance has returned, so events are served until the
    // pane changes or the limit is reached.
    EXPECT_TRUE(serve_until([&] { return bar->GetPaneText(pane).trimmed() == "Online"; }, 5000));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), "Lindral");
    const QList<QMdiSubWindow*> children = frame->GetMdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0]->windowTitle(), "demo");
    EXPECT_TRUE(children[0]->isVisible());
    EXPECT_TRUE(prompts.texts.empty());
    // Each comparison adds 0 or 1. Exactly one "create" in the journal means that signing on did
    // not make a second back-end object.
    int created = 0;
    for (const BackendJournalEntry& entry : BackendJournal::read(demo + "/journal.jsonl"))
        created += entry.event == "create";
    EXPECT_EQ(created, 1);

    const QImage shot = frame->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), frame->size());
    // The connection pane is painted: its area holds more than one colour.
    const QRect area = bar->GetPane(pane)->geometry().translated(bar->mapTo(frame, QPoint(0, 0)));
    // The pane's geometry is relative to the bar, so it was moved by the bar's origin in the
    // frame. A pane at (800, 2) in a bar at (0, 576) is cut out at (800, 578).
    const QImage pane_shot = shot.copy(area);
    bool varied = false;
    // Every pixel is compared with the top-left one, and the first that differs ends both loops.
    for (int y = 0; y < pane_shot.height() && !varied; ++y)
        for (int x = 0; x < pane_shot.width() && !varied; ++x)
            varied = pane_shot.pixel(x, y) != pane_shot.pixel(0, 0);
    EXPECT_TRUE(varied);
    EXPECT_TRUE(shot.save(QString::fromStdString(demo + "/screenshot.png")));
}

TEST_F(DemoRunTest, SignedOnFromTheCommandLineTheWorkTabLabelsTheUserOnceTheBackEndNamesHim)
{
    ASSERT_NO_FATAL_FAILURE(set_up_demo());
    app = std::make_unique<CLindralApp>(*static_cast<QApplication*>(QCoreApplication::instance()));
    ASSERT_TRUE(app->InitInstance(
        {"-cfg:Tevo.Application", "-usr:demo", "-com:100", "-ver:1", "-prj:DEMO"}));
    ASSERT_TRUE(serve_until([&] { return connection_text() == "Online"; }, 5000));
    NavigationView* pane = NavigationView::get_instance();
    ASSERT_NE(pane, nullptr);
    lxTreeCtrl* control = static_cast<TreeTab*>(pane->get_tree_tab())->get_tree_ctrl();
    // Guards the reads of item 0 below, which would otherwise go through a null pointer.
    ASSERT_GE(control->topLevelItemCount(), 1);
    // The stand-in's display name of "demo", as the record holds it and the tree shows it.
    EXPECT_TRUE(serve_until([&] { return control->topLevelItem(0)->text(0) == "Demo User"; }, 2000))
        << control->topLevelItem(0)->text(0).toStdString();
    // The name is checked in the record too, so that a label set in the tree alone would not pass.
    OC_Document* record = ObjectCore::instance().get_active_record();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->get_user_node(), nullptr);
    EXPECT_STREQ(record->get_user_node()->get_value(keys::description).get_string(), "Demo User");
}

} // namespace

namespace {

// One document goes through three starts of the program: made through the wizard and saved at the
// end, reopened online, and reopened with no back end. Each start relies on the settings and the
// file that the one before left behind.
TEST_F(DemoRunTest, ANewcomerSignsOnThroughTheWizardAndLaterRunsReopenTheDocument)
{
    ASSERT_NO_FATAL_FAILURE(set_up_demo());
    use_the_program();
    SplashSpy splash;
    // In place before the first start, because the splash window is shown during InitInstance.
    qApp->installEventFilter(&splash);
    // The first run: no per-user settings yet.
    ASSERT_TRUE(setting("First Time").empty());
    {
        // Made before InitInstance, which blocks in the wizard, and limited to this block so that
        // its timer stops with it.
        WizardWalker walker;
        app = std::make_unique<CLindralApp>(
            *static_cast<QApplication*>(QCoreApplication::instance()));
        ASSERT_TRUE(app->InitInstance({}));
        EXPECT_TRUE(walker.finished);
        // The three reads below need at least this many pages; more are allowed.
        ASSERT_GE(walker.pages.size(), 3u);
        EXPECT_EQ(walker.pages[0], SignOnWelcomePage::IDD);
        EXPECT_EQ(walker.pages[1], SignOnConfigPage::IDD);
        EXPECT_EQ(walker.pages[2], SignOnPMXPage::IDD);
        EXPECT_NE(walker.welcome.find("This is the first time"), std::string::npos)
            << walker.welcome;
        EXPECT_NE(walker.configuration.find("demo.twc"), std::string::npos)
            << walker.configuration;
        // The leading "|" asks for a cell in front, so neither text can match at the very start of
        // the lists.
        for (const char* shown : {"|Tevo Demo Ltd|", "|M1|V1|1|"})
            EXPECT_NE(walker.lists.find(shown), std::string::npos) << walker.lists;
    }
    EXPECT_GE(splash.shown, 1);
    EXPECT_EQ(setting("First Time"), "0");
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), "Lindral");
    QList<QMdiSubWindow*> children = frame->GetMdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0]->windowTitle(), "Untitled1.lxd");
    EXPECT_TRUE(serve_until([&] { return connection_text() == "Online"; }, 5000))
        << connection_text();
    EXPECT_TRUE(serve_until([&] { return message_text() == "Ready"; }, 5000)) << message_text();
    EXPECT_TRUE(prompts.texts.empty());
    // What the wizard chose is the document's own.
    CLindralDoc* doc = app->GetActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(text_of(dataset(doc), keys::company), "100");
    EXPECT_EQ(text_of(dataset(doc), keys::model), "M1");
    EXPECT_EQ(text_of(dataset(doc), keys::version), "V1");
    // The program ends; the new document is saved where it was named.
    prompts.answers.push_back(IDYES);
    // The IDYES queued above has to be there already, since the question about saving comes up
    // during this call.
    app->ExitInstance();
    // Done before the next program is made: assigning a new one directly would build it while the
    // old one still exists.
    app.reset();
    const std::string saved = setting("LastDocName");
    ASSERT_NE(saved, "-");
    EXPECT_TRUE(std::filesystem::exists(saved)) << saved;

    // A later run reopens it online, without the wizard.
    prompts.texts.clear();
    {
        // Here the walker should find nothing to do. If the wizard did open, it would be walked
        // through and noted in `pages` instead of blocking the test.
        WizardWalker walker;
        app = std::make_unique<CLindralApp>(
            *static_cast<QApplication*>(QCoreApplication::instance()));
        ASSERT_TRUE(app->InitInstance({}));
        EXPECT_TRUE(walker.pages.empty());
    }
    children = app->GetMainFrame()->GetMdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0]->windowTitle(), "Untitled1.lxd");
    EXPECT_TRUE(serve_until([&] { return connection_text() == "Online"; }, 5000))
        << connection_text();
    EXPECT_TRUE(prompts.texts.empty());
    app->ExitInstance();
    app.reset();

    // Without the stand-in the connection fails: Cancel opens the document offline.
    end_standins();
    const std::string unregister = std::string(BACKEND_STANDIN) + " /UnregServer /Automation " +
                                   demo + "/tevo/lib/user/demo.twc";
    ASSERT_EQ(std::system(unregister.c_str()), 0);
    prompts.texts.clear();
    // This last program is not ended here; TearDown does it.
    app = std::make_unique<CLindralApp>(*static_cast<QApplication*>(QCoreApplication::instance()));
    ASSERT_TRUE(app->InitInstance({}));
    children = app->GetMainFrame()->GetMdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0]->windowTitle(), "Untitled1.lxd");
    int failures = 0;
    // Other prompts are not counted. Exactly one of this text means that the failure was reported
    // and the connection not tried over and over.
    for (const std::string& text : prompts.texts)
        failures += text == OnlineDialog::text;
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(serve_until([&] { return connection_text() == "Offline"; }, 5000))
        << connection_text();
    qApp->removeEventFilter(&splash);
}

TEST_F(DemoRunTest, TheClientsVersionRecordReadsAsTheEnvironmentCheckReadsIt)
{
    ASSERT_NO_FATAL_FAILURE(set_up_demo());
    FileVersionInfo record;
    ASSERT_TRUE(ReadFileVersionInfo(demo + "/tevo/bin/tw.exe", record));
    EXPECT_EQ(record.fixed.high, 8u << 16 | 1u);
    EXPECT_EQ(record.fixed.low, 0u);
    EXPECT_EQ(record.file_version, "8.1.0.0");
    EXPECT_EQ(record.original_filename, "tw.exe");
    EXPECT_EQ(record.product_name, "Tevo Windows");
    // The sign-on wizard accepts the client of that version.
    EXPECT_TRUE(CheckClientVersion(record.file_version));
}

} // namespace
