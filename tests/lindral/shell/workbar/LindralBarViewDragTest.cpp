// A file dragged from another program onto the work-bar view, on a real X server with the
// pointer moved by XTest (xdotool): the drop arrives through the X drag-and-drop protocol and
// becomes a program shortcut. Run under xvfb-run with QT_QPA_PLATFORM=xcb (see CMakeLists.txt).
#include "WorkBarTestKit.h"

#include <shell/workbar/CBarFolder.h>
#include <shell/workbar/CWorkBar.h>
#include <shell/workbar/LindralBarView.h>

#include <model/bus/Vocabulary.h>

#include <model/places/Installation.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

using namespace workbar_test;

namespace {

bool serve_until(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

std::string text_of(const sAttributes* element, const char* key)
{
    const char* text = element ? element->get_value(sKey(key)).get_string() : nullptr;
    return text ? text : "";
}

class LindralBarViewDragTest : public WorkBarFixture
{
protected:
    void SetUp() override
    {
        WorkBarFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "needs a real X server";
        ASSERT_NE(activate_document(), nullptr);
        view = std::make_unique<LindralBarView>();
        view->LoadShortcutBar();
        // Beside the source's window, which sits at the top-left corner.
        view->setGeometry(300, 50, 200, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override
    {
        for (QProcess* process : {&source, &pointer})
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(2000);
            }
        view.reset();
        WorkBarFixture::TearDown();
    }

    std::unique_ptr<LindralBarView> view;
    QProcess source;
    QProcess pointer;
};

TEST_F(LindralBarViewDragTest, AFileDraggedFromAnotherProgramBecomesAProgramShortcut)
{
    const std::string path = resources + "/report tool.sh";
    std::ofstream(path) << "x";
    source.start(WORKBAR_DRAG_SOURCE, {QString::fromStdString(path)});
    ASSERT_TRUE(source.waitForStarted(5000));
    QByteArray said;
    ASSERT_TRUE(serve_until(
        [&] {
            said += source.readAllStandardOutput();
            return said.contains("ready");
        },
        10000))
        << source.readAllStandardError().toStdString();

    // Press in the source's window and move far enough to start the drag; once it runs, over
    // the bar in steps (each position is answered before the next), and release there.
    // This program goes on serving its windows while the pointer moves, as it would for a user.
    const auto run_pointer = [this](const QStringList& steps) {
        pointer.start("xdotool", steps);
        return pointer.waitForStarted(5000) &&
               serve_until([&] { return pointer.state() == QProcess::NotRunning; }, 10000) &&
               pointer.exitCode() == 0;
    };
    const auto move = [](int x, int y, const char* pause) {
        return QStringList{"mousemove", QString::number(x), QString::number(y), "sleep", pause};
    };
    ASSERT_TRUE(run_pointer(move(60, 60, "0.2") + QStringList{"mousedown", "1", "sleep", "0.2"} +
                            move(80, 80, "0.1")));
    ASSERT_TRUE(serve_until(
        [&] {
            said += source.readAllStandardOutput();
            return said.contains("dragging");
        },
        10000))
        << said.toStdString();
    const QPoint over = view->mapToGlobal(view->rect().center());
    ASSERT_TRUE(run_pointer(move(200, 150, "0.2") + move(over.x(), over.y(), "0.3") +
                            move(over.x() + 5, over.y(), "0.3") + QStringList{"mouseup", "1"}));
    CWorkBar* bar = view->GetWorkBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(serve_until([&] { return bar->GetFolder(0)->get_n_members() > 0; }, 10000));
    // The source hears the drop's end and leaves.
    EXPECT_TRUE(serve_until([&] { return source.state() == QProcess::NotRunning; }, 5000));
    said += source.readAllStandardOutput();
    EXPECT_EQ(source.exitCode(), 0) << said.toStdString();

    ASSERT_EQ(bar->GetFolder(0)->get_n_members(), 1);
    sElement* shortcut = bar->GetFolder(0)->get_member(0)->get_member(0);
    ASSERT_NE(shortcut, nullptr);
    EXPECT_TRUE(shortcut->is_of_type(types::external_application));
    EXPECT_EQ(text_of(shortcut, "argument"), to_unc_path(path));
    EXPECT_EQ(text_of(shortcut, "label"), "report tool.sh");
}

} // namespace
