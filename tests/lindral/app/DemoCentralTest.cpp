// The demo as a user of its central installation starts it (scripts/run.sh --central): the same
// machine and user, the program's root the central installation's folder of the demo home, whose
// administrator has left a message. The message is looked for every 15 seconds and shown as a
// message box on screen; the central installation lets the user open documents but not make new
// ones, so start-up opens none and no sign-on wizard runs.
#include "DemoKit.h"

#include <platform/Prompt.h>
#include <shell/CommandIds.h>

#include <QAction>
#include <QDialog>
#include <QPushButton>

#include <sys/stat.h>

#include <sstream>

using namespace demo_test;

namespace {

// What the message box on screen showed: its caption, its text, and whether the screen's
// pixels of the text are those of the text drawn.
struct ShownPrompt
{
    std::string caption;
    std::string text;
    bool drawn = false;
    int ink = 0;       // dark pixels of the text on screen
    double same = 0.0; // the share of the text's screen pixels that match its drawing
};

bool close_pixels(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
           std::abs(qBlue(a) - qBlue(b)) <= 8;
}

// Watches, from inside the message box's own modal loop, for the program's prompt on screen:
// once it is exposed it compares the screen's picture of its text with the text label's own
// drawing, notes what it showed and presses OK.
class PromptOnScreen : public QObject
{
public:
    PromptOnScreen()
    {
        connect(&timer, &QTimer::timeout, this, [this] { look(); });
        timer.start(100);
    }
    std::vector<ShownPrompt> shown;

private:
    void look()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            auto* label = dialog ? dialog->findChild<QLabel*>("promptText") : nullptr;
            if (!label || !dialog->isVisible() || !dialog->windowHandle() ||
                !dialog->windowHandle()->isExposed())
                continue;
            // The window system shows the box a few turns after it is exposed: the picture is
            // taken until it matches or two seconds have gone.
            if (!showing.isValid())
                showing.start();
            const QRect area(label->mapTo(dialog, QPoint(0, 0)), label->size());
            const QImage screen =
                dialog->screen()
                    ->grabWindow(dialog->winId(), area.x(), area.y(), area.width(), area.height())
                    .toImage()
                    .convertToFormat(QImage::Format_RGB32);
            const QImage drawing = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ShownPrompt seen{dialog->windowTitle().toStdString(), label->text().toStdString()};
            int same = 0;
            const int width = std::min(screen.width(), drawing.width());
            const int height = std::min(screen.height(), drawing.height());
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    same += close_pixels(screen.pixel(x, y), drawing.pixel(x, y));
                    const QRgb pixel = screen.pixel(x, y);
                    seen.ink += qRed(pixel) < 110 && qGreen(pixel) < 110 && qBlue(pixel) < 110;
                }
            seen.same = width * height > 0 ? double(same) / (area.width() * area.height()) : 0.0;
            seen.drawn = seen.same > 0.98 && seen.ink > 100;
            if (!seen.drawn && showing.elapsed() < 2000)
                return;
            shown.push_back(seen);
            showing.invalidate();
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->property("promptId").toInt() == IDOK)
                    button->click();
            return;
        }
    }
    QTimer timer;
    QElapsedTimer showing;
};

class DemoCentralTest : public DemoRunTest
{
};

TEST_F(DemoCentralTest, TheAdministratorsMessageShowsOnScreenAndNoDocumentIsMade)
{
    ASSERT_NO_FATAL_FAILURE(set_up_demo());
    // As scripts/run.sh --central starts it: from the central installation of the demo home.
    const std::string central = demo + "/central";
    ::setenv("LINDRAL_ROOT", central.c_str(), 1);
    forget_installation_facts();
    const std::string message_file = central + "/msg/message.txt";
    std::ifstream in(message_file, std::ios::binary);
    ASSERT_TRUE(in) << message_file;
    std::ostringstream read;
    read << in.rdbuf();
    const std::string message = read.str();
    ASSERT_NE(message.find("administrator"), std::string::npos) << message;
    struct stat status = {};
    ASSERT_EQ(::stat(message_file.c_str(), &status), 0);

    // The message box is the program's own, on screen.
    ScopedService<PromptPresenter*> on_screen(prompt_presenter(), nullptr);
    PromptOnScreen watcher;
    app = std::make_unique<CLindralApp>(*static_cast<QApplication*>(QCoreApplication::instance()));
    ASSERT_TRUE(app->InitInstance({}));
    CMainFrame* main = app->GetMainFrame();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(is_local_installation());
    EXPECT_TRUE(main->isVisible());
    // A central installation makes no document: none is opened at start-up, the wizard does
    // not run, and File New stays off while File Open is offered.
    EXPECT_TRUE(main->GetMdiArea()->subWindowList().empty());
    EXPECT_EQ(wizard_runs, 0);
    // The commands' enabling is brought up to date while the program is idle: Save is off once
    // it was, with no document.
    ASSERT_TRUE(
        serve_until([&] { return !main->action_of(command_id::FileSave)->isEnabled(); }, 5000));
    EXPECT_TRUE(main->action_of(command_id::FileOpen)->isEnabled());
    EXPECT_FALSE(main->action_of(command_id::FileNew)->isEnabled());

    // The first look for the message comes 15 seconds after the main window was made.
    ASSERT_TRUE(serve_until([&] { return !watcher.shown.empty(); }, 40000))
        << "no message box within 40 seconds";
    const ShownPrompt& seen = watcher.shown.front();
    EXPECT_EQ(seen.caption, "Lindral");
    EXPECT_EQ(seen.text, message);
    EXPECT_TRUE(seen.drawn) << "ink " << seen.ink << ", matching " << seen.same;
    // The user has seen this message: its time is kept, so that it is not shown again.
    EXPECT_EQ(setting("LastMessageDate"), std::to_string(status.st_mtime));
    EXPECT_TRUE(prompts.texts.empty());
}

// The default demo is the local installation: it never looks for the administrator's message.
TEST_F(DemoCentralTest, TheDefaultDemoIsTheLocalInstallationWithNoMessagePoll)
{
    ASSERT_NO_FATAL_FAILURE(set_up_demo());
    app = std::make_unique<CLindralApp>(*static_cast<QApplication*>(QCoreApplication::instance()));
    ASSERT_TRUE(app->InitInstance(
        {"-cfg:Tevo.Application", "-usr:demo", "-com:100", "-ver:1", "-prj:DEMO"}));
    EXPECT_TRUE(is_local_installation());
    CMainFrame* main = app->GetMainFrame();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->findChild<QTimer*>("administrator message poll"), nullptr);
    EXPECT_EQ(main->GetMdiArea()->subWindowList().size(), 1);
}

} // namespace
