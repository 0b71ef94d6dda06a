// The program in the demo home, as scripts/run.sh starts it: the set-up script makes the home,
// and the program, signed on from the command line, connects to the back-end stand-in that the
// script registered. Its main window is grabbed as the user would see it, captioned "Lindral",
// with the document's child and "Online" in the status bar.
#include "AppTestKit.h"

#include <shell/CLindralStatusBar.h>
#include <shell/app/CDocTemplate.h>
#include <shell/app/CLindralApp.h>
#include <shell/app/CMainFrame.h>

#include <model/status/StatusPanes.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace app_test;

namespace {

class DemoRunTest : public AppFixture
{
protected:
    void TearDown() override
    {
        if (app) {
            app->ExitInstance();
            app.reset();
        }
        for (const char* name : {"XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR", "LINDRAL_DEMO_HOME"})
            ::unsetenv(name);
        AppFixture::TearDown();
    }
    // Runs the set-up script into a home of the test's own and takes its settings over.
    void set_up_demo()
    {
        demo = top + "/demo";
        const std::string command = std::string(LINDRAL_SOURCE_DIR) +
                                    "/scripts/demo-setup.sh --fresh --home " + demo + " --build " +
                                    LINDRAL_BUILD_DIR + " >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream env(demo + "/env.sh");
        ASSERT_TRUE(env);
        std::string line;
        while (std::getline(env, line)) {
            if (line.rfind("export ", 0) != 0)
                continue;
            const std::size_t equals = line.find('=');
            ASSERT_NE(equals, std::string::npos);
            // The home's paths hold no character that the script had to quote.
            ::setenv(line.substr(7, equals - 7).c_str(), line.substr(equals + 1).c_str(), 1);
        }
        served.push_back(BackendStandinClsid);
        forget_installation_facts();
    }
    std::string demo;
    std::unique_ptr<CLindralApp> app;
};

TEST_F(DemoRunTest, SignedOnFromTheCommandLineTheDemoShowsItsDocumentOnline)
{
    ASSERT_NO_FATAL_FAILURE(set_up_demo());
    app = std::make_unique<CLindralApp>(*static_cast<QApplication*>(QCoreApplication::instance()));
    ASSERT_TRUE(app->InitInstance(
        {"-cfg:Tevo.Application", "-usr:demo", "-com:100", "-ver:1", "-prj:DEMO"}));
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    CLindralStatusBar* bar = frame->GetStatusBar();
    const int pane = bar->CommandToIndex(status_pane::connection);
    ASSERT_GE(pane, 0);
    EXPECT_TRUE(serve_until([&] { return bar->GetPaneText(pane).trimmed() == "Online"; }, 5000));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), "Lindral");
    const QList<QMdiSubWindow*> children = frame->GetMdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0]->windowTitle(), "demo");
    EXPECT_TRUE(children[0]->isVisible());
    EXPECT_TRUE(prompts.texts.empty());
    int created = 0;
    for (const BackendJournalEntry& entry : BackendJournal::read(demo + "/journal.jsonl"))
        created += entry.event == "create";
    EXPECT_EQ(created, 1);

    const QImage shot = frame->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), frame->size());
    // The connection pane is painted: its area holds more than one colour.
    const QRect area = bar->GetPane(pane)->geometry().translated(bar->mapTo(frame, QPoint(0, 0)));
    const QImage pane_shot = shot.copy(area);
    bool varied = false;
    for (int y = 0; y < pane_shot.height() && !varied; ++y)
        for (int x = 0; x < pane_shot.width() && !varied; ++x)
            varied = pane_shot.pixel(x, y) != pane_shot.pixel(0, 0);
    EXPECT_TRUE(varied);
    EXPECT_TRUE(shot.save(QString::fromStdString(demo + "/screenshot.png")));
}

} // namespace
