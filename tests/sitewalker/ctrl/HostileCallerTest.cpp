// The control in its window, connected to the portal stand-in, with another program on the bus as
// its external manager that never answers (HostileCaller): the toolbar's announcement gives up
// within the bound of calls on objects handed in, so that the program's own event loop runs on;
// a download whose deadline passes while the announcement waits is not deleted under its own
// call; and once the end is asked for, the window ends at once, whatever the manager does.
#include "ControlHostKit.h"

#include <sitewalker/core/WebMultiToolbar.h>
#include <sitewalker/core/WebToolBar.h>
#include <sitewalker/ctrl/CSitewalkerCtrl.h>
#include <sitewalker/net/DownloadList.h>

#include <support/PlatformFixture.h>

#include <standins/PortalStandin.h>

#include <com/Com.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using namespace control_host;

namespace {

class QuietCtrl final : public CSitewalkerCtrl
{
protected:
    void ShowError(std::int16_t, const std::string&, long) override {}
};

class HostileCallerTest : public PlatformFixture
{
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        CoSetTimeouts(ComTimeouts{});
        ASSERT_EQ(CoInitialize(), S_OK);
        parent = std::make_unique<QWidget>();
        parent->resize(240, 300);
        write_file(top + "/routes.json", "{}");
        ASSERT_TRUE(standin.start(PORTAL_STANDIN, PORTAL_DEMO_FIXTURES, top + "/routes.json",
                                  top + "/journal.jsonl"));
    }
    void TearDown() override
    {
        control.reset();
        parent.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (caller.state() != QProcess::NotRunning) {
            caller.kill();
            caller.waitForFinished(5000);
        }
        DownloadList::SetTimeLimit(saved_time_limit);
        standin.stop();
        CoUninitialize();
        CoSetTimeouts(ComTimeouts{});
        PlatformFixture::TearDown();
    }

    // Serves events as the program's own loop does until `done`, or `ms` have passed; keeps the
    // longest time that one turn of this loop took (the time the user's input stood queued).
    bool serve_until(const std::function<bool()>& done, int ms)
    {
        QElapsedTimer clock, turn;
        clock.start();
        while (!done() && clock.elapsed() < ms) {
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            longest_turn = std::max(longest_turn, turn.elapsed());
        }
        return done();
    }

    // The control on its site, in the running-object table; the hostile program has made itself
    // its manager, holding each call on it for `hold_ms`.
    void start_with_hostile_manager(int hold_ms)
    {
        control = ComPtr<QuietCtrl>(new QuietCtrl);
        ASSERT_EQ(control->SetClientSite(ComPtr<IControlSite>(new Site(parent.get())).get()),
                  S_OK);
        control->InitNew();
        ASSERT_EQ(control->CreateControlWindow(parent.get(), 0, 0, 240, 300), S_OK);
        caller.start(QStringLiteral(HOSTILE_CALLER), {QString::number(hold_ms)});
        ASSERT_TRUE(caller.waitForStarted(5000));
        std::string said;
        ASSERT_TRUE(serve_until(
            [&] {
                said += caller.readAllStandardOutput().toStdString();
                return said.find('\n') != std::string::npos ||
                       caller.state() == QProcess::NotRunning;
            },
            15000));
        ASSERT_EQ(said, "ready\n");
        ASSERT_NE(control->GetExternalManager(), nullptr);
    }

    WebToolBar* connect()
    {
        put(control.get(), "src", VARIANT::Bstr(standin.url("/kvnp$30000/toolbar.kvdc")));
        put(control.get(), "username", VARIANT::Bstr("u1"));
        (void)call(control.get(), "Connect");
        WebMultiToolbar* list = control->GetToolbarList();
        return list && !list->GetToolbars().empty() ? list->GetToolbars().back() : nullptr;
    }

    bool caller_holds() { return caller.state() == QProcess::Running; }

    PortalStandin standin;
    std::unique_ptr<QWidget> parent;
    ComPtr<QuietCtrl> control;
    QProcess caller;
    qint64 longest_turn = 0;
    const int saved_time_limit = DownloadList::TimeLimit();
};

TEST_F(HostileCallerTest, AManagerThatNeverAnswersHoldsTheWindowNoLongerThanTheCallBound)
{
    ASSERT_NO_FATAL_FAILURE(start_with_hostile_manager(25000));
    longest_turn = 0;
    WebToolBar* toolbar = connect();
    ASSERT_NE(toolbar, nullptr);
    const int bound = CoGetTimeouts().handed_in_call_ms;
    ASSERT_GT(bound, 0);
    // The announcement gives up and the definition is read to its end while the caller still
    // holds its call.
    EXPECT_TRUE(serve_until([&] { return !toolbar->IsLoading(); }, 20000));
    EXPECT_TRUE(caller_holds());
    EXPECT_LT(longest_turn, bound + 3000)
        << "the program's own loop stood still for " << longest_turn << " ms";
}

TEST_F(HostileCallerTest, ADownloadWhoseDeadlinePassesWhileTheAnnouncementWaitsOutlivesItsCall)
{
    // The deadline passes inside the wait for the manager: the download ends (and is to be
    // deleted) while its data call is still on the stack.
    DownloadList::SetTimeLimit(800);
    ASSERT_NO_FATAL_FAILURE(start_with_hostile_manager(3000));
    WebToolBar* toolbar = connect();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(serve_until(
        [&] {
            return control->GetDownloadList() &&
                   control->GetDownloadList()->RunningCount() == 0 && !caller_holds();
        },
        20000));
    EXPECT_FALSE(toolbar->IsLoading());
    // What the ended downloads left is deleted now; nothing of them runs afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    (void)serve_until([] { return false; }, 300);
}

TEST_F(HostileCallerTest, OnceTheEndIsAskedForTheWindowEndsAtOnceWhileTheManagerHolds)
{
    ASSERT_NO_FATAL_FAILURE(start_with_hostile_manager(25000));
    WebToolBar* toolbar = connect();
    ASSERT_NE(toolbar, nullptr);
    // The end is asked for while the announcement waits (as SIGTERM asks for it): the window
    // then ends, telling the manager of each toolbar.
    QElapsedTimer ended;
    bool done = false;
    QTimer::singleShot(1000, [&] {
        ended.start();
        CoAbandonHandedInCalls();
        control->DestroyControlWindow();
        control.reset();
        done = true;
    });
    ASSERT_TRUE(serve_until([&] { return done; }, 30000));
    EXPECT_LT(ended.elapsed(), 1500) << "the window took " << ended.elapsed() << " ms to end";
    EXPECT_TRUE(caller_holds());
}

} // namespace
