#include "ComFixture.h"

#include <com/Com.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

namespace {

class CountingFilter : public COleMessageFilter
{
public:
    int OnNotRespondingDialog(HTASK task) override
    {
        ++calls;
        last_task = task;
        after_ms = clock.elapsed();
        return 0;
    }
    int calls = 0;
    HTASK last_task = 0;
    qint64 after_ms = -1;
    QElapsedTimer clock;
};

// Counts the keys it is given.
class KeyWindow : public QWindow
{
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

class COleMessageFilterTest : public ComFixture
{
protected:
    void SetUp() override
    {
        ComFixture::SetUp();
        register_test_server();
        server = create_test_server();
        ASSERT_TRUE(server);
    }
    void TearDown() override
    {
        server.reset();
        ComFixture::TearDown();
    }
    ComPtr<IDispatch> server;
};

} // namespace

TEST_F(COleMessageFilterTest, LongCallIsReportedOnceAfterTheDelayWhileTimersRun)
{
    CountingFilter filter;
    filter.Register();
    filter.SetMessagePendingDelay(300);
    filter.EnableNotRespondingDialog(true);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);

    filter.clock.start();
    VARIANT slept;
    EXPECT_EQ(DispCallMethod(server.get(), TEST_SLEEP, {VARIANT::I4(1200)}, &slept), S_OK);
    const qint64 waited = filter.clock.elapsed();
    EXPECT_EQ(slept.lVal(), 1200);
    EXPECT_EQ(filter.calls, 1);
    EXPECT_GE(filter.after_ms, 300);
    EXPECT_LT(filter.after_ms, waited);
    EXPECT_EQ(static_cast<int>(filter.last_task), pid_of(server.get()));
    EXPECT_GE(ticks, 10); // timers were served during the wait
}

TEST_F(COleMessageFilterTest, HandlerIsCalledOnlyWhenOnAndTheCallOutlastsTheDelay)
{
    const struct
    {
        const char* name;
        bool enabled;
        int sleep_ms;
        int calls;
    } cases[] = {
        {"on, long call", true, 600, 1},
        {"off, long call", false, 600, 0},
        {"on, short call", true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountingFilter filter;
        filter.Register();
        filter.SetMessagePendingDelay(250);
        filter.EnableNotRespondingDialog(c.enabled);
        filter.clock.start();
        EXPECT_EQ(DispCallMethod(server.get(), TEST_SLEEP, {VARIANT::I4(c.sleep_ms)}), S_OK);
        EXPECT_EQ(filter.calls, c.calls);
    }
}

TEST_F(COleMessageFilterTest, OneFilterIsRegisteredAtATime)
{
    auto first = std::make_unique<CountingFilter>();
    CountingFilter second;
    EXPECT_EQ(COleMessageFilter::Registered(), nullptr);
    first->Register();
    second.Register();
    EXPECT_EQ(COleMessageFilter::Registered(), &second);
    EXPECT_FALSE(first->IsRegistered());
    first.reset(); // not registered: leaves the other in place
    EXPECT_EQ(COleMessageFilter::Registered(), &second);
    second.Revoke();
    EXPECT_EQ(COleMessageFilter::Registered(), nullptr);
    {
        CountingFilter scoped;
        scoped.Register();
    }
    EXPECT_EQ(COleMessageFilter::Registered(), nullptr); // revoked when destroyed
}

TEST_F(COleMessageFilterTest, UserInputWaitsUntilTheCallIsAnswered)
{
    ASSERT_NE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
    KeyWindow window;
    window.resize(40, 40);
    window.show();
    bool typed = false;
    int keys_during_call = -1;
    // A key typed while the call waits, as the window system delivers one.
    QTimer::singleShot(100, [&] {
        QWindowSystemInterface::handleKeyEvent(&window, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier,
                                               QStringLiteral("a"));
        typed = true;
    });
    QTimer::singleShot(400, [&] { keys_during_call = window.keys; });
    EXPECT_EQ(DispCallMethod(server.get(), TEST_SLEEP, {VARIANT::I4(700)}), S_OK);
    EXPECT_TRUE(typed);
    EXPECT_EQ(keys_during_call, 0);
    EXPECT_TRUE(serve_until([&] { return window.keys == 1; }, 2000)); // served after the answer
}

namespace {

// Answers the handler's calls from a list, then WaitOn.
class AnsweringFilter : public COleMessageFilter
{
public:
    explicit AnsweringFilter(std::vector<int> answers) : answers(std::move(answers)) {}
    int OnNotRespondingDialog(HTASK) override
    {
        waited.push_back(GetCallWaitTime());
        return calls < answers.size() ? answers[calls++] : WaitOn;
    }
    std::vector<unsigned> waited; // what the call had waited at each call of the handler
    std::size_t calls = 0;

private:
    std::vector<int> answers;
};

} // namespace

TEST_F(COleMessageFilterTest, HandlerMayAskAgainOrCancelTheWait)
{
    const struct
    {
        const char* name;
        std::vector<int> answers;
        HRESULT hr;
        std::size_t heard;
    } cases[] = {
        {"wait on", {COleMessageFilter::WaitOn}, S_OK, 1},
        {"ask again, then wait on", {150, COleMessageFilter::WaitOn}, S_OK, 2},
        {"cancel", {COleMessageFilter::CancelCall}, RPC_E_CALL_CANCELED, 1},
        {"ask again, then cancel", {150, COleMessageFilter::CancelCall}, RPC_E_CALL_CANCELED, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnsweringFilter filter(c.answers);
        filter.Register();
        filter.SetMessagePendingDelay(200);
        filter.EnableNotRespondingDialog(true);
        VARIANT slept;
        EXPECT_EQ(DispCallMethod(server.get(), TEST_SLEEP, {VARIANT::I4(900)}, &slept), c.hr);
        EXPECT_EQ(filter.waited.size(), c.heard);
        if (filter.waited.size() == 2) {
            EXPECT_GE(filter.waited[0], 200u);
            EXPECT_GE(filter.waited[1], filter.waited[0] + 150);
        }
        if (FAILED(c.hr)) {
            // The server is still busy with the cancelled call; a new one waits its turn.
            filter.EnableNotRespondingDialog(false);
            EXPECT_EQ(DispCallMethod(server.get(), TEST_SLEEP, {VARIANT::I4(0)}), S_OK);
        }
    }
}

// The program's end is asked for: the call waiting now gives up at once, a call begun meanwhile
// gives up after the time it is given, and once turned off calls wait for their answers again.
// With or without a filter, whose not-responding handling never comes into it.
TEST_F(COleMessageFilterTest, WaitsGiveUpWhileTheEndIsAskedFor)
{
    struct Reset
    {
        ~Reset() { CoGiveUpWaitsAfter(-1); }
    } reset;
    QElapsedTimer clock;
    QTimer::singleShot(200, [] { CoGiveUpWaitsAfter(0); });
    clock.start();
    EXPECT_EQ(DispCallMethod(server.get(), TEST_SLEEP, {VARIANT::I4(3000)}), RPC_E_CALL_CANCELED);
    EXPECT_GE(clock.elapsed(), 200);
    EXPECT_LT(clock.elapsed(), 1000);

    CoGiveUpWaitsAfter(400);
    clock.start();
    EXPECT_EQ(DispCallMethod(server.get(), TEST_SLEEP, {VARIANT::I4(0)}), RPC_E_CALL_CANCELED);
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_LT(clock.elapsed(), 1500);

    CoGiveUpWaitsAfter(-1);
    // The server is still busy with the calls given up; this one waits its turn.
    VARIANT slept;
    EXPECT_EQ(DispCallMethod(server.get(), TEST_SLEEP, {VARIANT::I4(10)}, &slept), S_OK);
    EXPECT_EQ(slept.lVal(), 10);
}
