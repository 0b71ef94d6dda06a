// The automation links against the stand-in for the back end's server, reached as the program
// reaches the real one: by ProgID, activation of the registered command line and calls over the
// private session bus.
#include <support/BackendStandinFixture.h>
#include <support/BusTrace.h>
#include <support/PromptRecorder.h>
#include <support/TevoTestKit.h>

#include <backend/Tevo4Link.h>
#include <backend/Tevo5Link.h>
#include <backend/TevoMessageFilter.h>

#include <platform/Files.h>
#include <platform/Prompt.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* session_library = "oqzstpextstart";
constexpr const char* session_text = R"(tdnp.start.session("tdsmm0110m000",0,""))";

// Counts the keys it is given.
class KeyWindow : public QWindow
{
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

class TevoLinkStandinTest : public BackendStandinFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        BackendStandinFixture::SetUp();
        setting = std::make_unique<LinkSetting>(top);
    }
    void TearDown() override
    {
        if (user_client.state() != QProcess::NotRunning) {
            user_client.kill();
            user_client.waitForFinished();
        }
        setting.reset();
        BackendStandinFixture::TearDown();
    }

    void install_release(int release)
    {
        BackendStandinSettings settings;
        settings.release = release;
        install(settings);
    }

    std::unique_ptr<TevoLink> make_link(int release) const
    {
        if (release == 4)
            return std::make_unique<Tevo4Link>();
        return std::make_unique<Tevo5Link>();
    }

    // The members that the server was called for, in order ("get Timeout", "put Timeout=1000",
    // "method Execute", ...), of every server process.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> found;
        for (const BackendJournalEntry& entry : entries("call"))
            found.push_back(entry.kind + " " + entry.member +
                            (entry.kind == "put" ? "=" + entry.value : ""));
        return found;
    }

    // Starts the stand-in as a user starts the client program: it registers as the running
    // object of its class.
    void start_user_client()
    {
        user_client.start(QStringLiteral(BACKEND_STANDIN),
                          {QStringLiteral("/Automation"), QString::fromStdString(configuration())});
        ASSERT_TRUE(user_client.waitForStarted());
        ASSERT_TRUE(serve_until([&] { return owned(ActiveBusName(BackendStandinClsid)); }));
    }

    std::unique_ptr<LinkSetting> setting;
    QProcess user_client;
};

using Calls = std::vector<std::string>;

} // namespace

INSTANTIATE_TEST_SUITE_P(Releases, TevoLinkStandinTest, ::testing::Values(4, 5),
                         [](const auto& info) { return "Release" + std::to_string(info.param); });

TEST_P(TevoLinkStandinTest, EveryNewConnectionGetsTheTimeOut1000AfterALivenessRead)
{
    install_release(GetParam());
    auto link = make_link(GetParam());
    ASSERT_EQ(link->connect("Tevo.Application"), 0);
    EXPECT_EQ(link->get_timeout(), 1000);
    EXPECT_EQ(link->disconnect(), 0); // started by the link: asked to quit
    EXPECT_TRUE(gone(BackendStandinClsid));
    ASSERT_EQ(link->connect(""), 0);
    link.reset();
    EXPECT_TRUE(gone(BackendStandinClsid));

    const std::vector<BackendJournalEntry> starts = entries("start");
    ASSERT_EQ(starts.size(), 2u);
    for (const BackendJournalEntry& start : starts) {
        EXPECT_EQ(start.release, GetParam());
        EXPECT_TRUE(start.embedding);
    }
    EXPECT_EQ(calls(), (Calls{"get Timeout", "put Timeout=1000", "get Timeout", "get Timeout",
                              "get Timeout", "method Quit", "get Timeout", "put Timeout=1000",
                              "get Timeout", "method Quit"}));
    const std::vector<BackendJournalEntry> quits = entries("end");
    ASSERT_EQ(quits.size(), 2u);
    EXPECT_EQ(quits[0].reason, "quit");
    EXPECT_EQ(setting->log(), std::vector<LoggedEntry>{}); // the registration is whole
}

TEST_P(TevoLinkStandinTest, ExecuteAnswersTheServersResultAndLogsFailures)
{
    install_release(GetParam());
    const struct
    {
        const char* name;
        std::string library;
        std::string text;
        std::optional<int> result_switch;
        int result;
        std::vector<LoggedEntry> logged; // by execute, then by the caller's report_error
    } cases[] = {
        {"done", session_library, session_text, {}, 0, {}},
        {"library not found",
         "oqznosuchlib",
         "getCompany()",
         {},
         -1,
         {{10, "oqznosuchlib,getCompany(),0xffffffff"}, {4, ""}}},
        {"function not found",
         session_library,
         "tdnp.stop.session()",
         {},
         -2,
         {{10, "oqzstpextstart,tdnp.stop.session(),0xfffffffe"}, {5, ""}}},
        {"wrong syntax",
         session_library,
         "tdnp.start.session(1)",
         {},
         -3,
         {{10, "oqzstpextstart,tdnp.start.session(1),0xfffffffd"}, {6, ""}}},
        {"time-out",
         session_library,
         session_text,
         -10,
         -10,
         {{7, std::string(session_library) + "," + session_text}, {7, ""}}},
        // The blank outputs and in-out padding are not logged; a long parameter is cut.
        {"padded outputs",
         "oqznosuchlib",
         "GetCurrentDate(\"" + std::string(15000, ' ') + "\",\"a \"\" b" + std::string(300, ' ') +
             "\")",
         {},
         -1,
         {{10, "oqznosuchlib,GetCurrentDate(\"\",\"a \"\" b\"),0xffffffff"}, {4, ""}}},
        {"long parameter",
         "oqznosuchlib",
         "f(" + std::string(3000, 'x') + ")",
         {},
         -1,
         {{10, "oqznosuchlib," + std::string("f(") + std::string(1022, 'x') + "...,0xffffffff"},
          {4, ""}}},
    };
    auto link = make_link(GetParam());
    ASSERT_EQ(link->connect("Tevo.Application"), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setting->clear_log();
        std::filesystem::remove(journal());
        BackendSwitches faults;
        faults.result = c.result_switch;
        set_switches(faults);

        TevoRequest request(c.text, c.library, -1);
        EXPECT_EQ(link->execute(request), c.result);
        EXPECT_EQ(request.result, c.result);
        EXPECT_EQ(request.error_code, c.result);
        EXPECT_EQ(request.reply, c.text);
        EXPECT_EQ(request.return_value, c.result == 0 ? "0" : "");
        TevoLink::report_error(request.result);
        EXPECT_EQ(setting->log(), c.logged);

        // The call text arrives exactly as sent, and the answer is read in its order.
        const std::vector<BackendJournalEntry> executes =
            BackendJournal::calls(journal(), "Execute");
        ASSERT_EQ(executes.size(), 1u);
        EXPECT_EQ(executes[0].library, c.library);
        EXPECT_EQ(executes[0].function, c.text);
        EXPECT_EQ(calls(), (Calls{"get Timeout", "method Execute", "get ErrorCode", "get Reply",
                                  "get ReturnValue"}));
    }
}

TEST_P(TevoLinkStandinTest, ConnectionFailuresGiveTheirCodesAndBrokenRegistrationsStillConnect)
{
    install_release(GetParam());
    const std::string class_key = "CLSID\\" + StringFromCLSID(BackendStandinClsid);
    const struct
    {
        const char* name;
        std::function<void()> change;
        int code;
        std::vector<LoggedEntry> logged; // by connect, then by the caller's report_error
    } cases[] = {
        {"unregistered ProgID",
         [] {},
         TevoLink::prog_id_not_registered,
         {{1, "HKEY_CLASSES_ROOT\\Tevo.NoSuch\\CLSID could not be opened"}, {1, ""}}},
        {"creation refused",
         [&] {
             BackendSwitches faults;
             faults.refuse_creation = true;
             set_switches(faults);
         },
         TevoLink::no_server,
         {{3, ""}}},
        {"broken registration",
         [&] {
             RegKey key;
             ASSERT_EQ(key.Open(HKEY_CLASSES_ROOT, class_key, RegAccess::All), ERROR_SUCCESS);
             ASSERT_EQ(key.SetKeyValue("ProgID", "Tevo.Other"), ERROR_SUCCESS);
             ASSERT_EQ(key.DeleteKey("InprocHandler32"), ERROR_SUCCESS);
         },
         0,
         {{1, "HKEY_CLASSES_ROOT\\" + class_key + "\\InprocHandler32 could not be opened"},
          {1, "HKEY_CLASSES_ROOT\\" + class_key + "\\ProgID is incorrect"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setting->clear_log();
        set_switches(BackendSwitches{});
        c.change();
        auto link = make_link(GetParam());
        const int code = link->connect(
            c.code == TevoLink::prog_id_not_registered ? "Tevo.NoSuch" : "Tevo.Application");
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(link->is_connected(), code == 0);
        TevoLink::report_error(code);
        EXPECT_EQ(setting->log(), c.logged);
    }
}

TEST_P(TevoLinkStandinTest, CallLostOnceIsRetriedOnANewServer)
{
    install_release(GetParam());
    BackendSwitches faults;
    faults.transport_failure = BackendSwitches::Transport::Once;
    set_switches(faults);
    auto link = make_link(GetParam());
    TevoRequest request(session_text, session_library, -1);
    EXPECT_EQ(link->execute(request), 0);
    EXPECT_EQ(request.return_value, "0");

    const std::vector<BackendJournalEntry> starts = entries("start");
    ASSERT_EQ(starts.size(), 2u);
    const std::vector<BackendJournalEntry> executes = BackendJournal::calls(journal(), "Execute");
    ASSERT_EQ(executes.size(), 2u);
    EXPECT_EQ(executes[0].pid, starts[0].pid);
    EXPECT_EQ(executes[0].fault, "transport");
    EXPECT_EQ(executes[1].pid, starts[1].pid);
    EXPECT_EQ(executes[1].function, session_text);
    EXPECT_EQ(setting->log(), std::vector<LoggedEntry>{});
}

TEST_P(TevoLinkStandinTest, CallLostEveryTimeIsLoggedAsALostConnectionAndFails)
{
    install_release(GetParam());
    BackendSwitches faults;
    faults.transport_failure = BackendSwitches::Transport::Always;
    set_switches(faults);
    auto link = make_link(GetParam());
    TevoRequest request(session_text, session_library, -1);
    EXPECT_EQ(link->execute(request), TevoLink::not_connected);
    EXPECT_FALSE(link->is_connected());
    EXPECT_EQ(BackendJournal::calls(journal(), "Execute").size(), 2u);
    EXPECT_EQ(setting->log(), (std::vector<LoggedEntry>{{11, ""},
                                                        {10, std::string(session_library) + "," +
                                                                 session_text + ",0xffffffec"}}));
}

TEST_P(TevoLinkStandinTest, ServerThatDiedIsReconnectedOnTheNextCall)
{
    install_release(GetParam());
    auto link = make_link(GetParam());
    ASSERT_EQ(link->connect("Tevo.Application"), 0);
    const std::vector<BackendJournalEntry> first = entries("start");
    ASSERT_EQ(first.size(), 1u);
    ::kill(static_cast<pid_t>(first[0].pid), SIGKILL);
    ASSERT_TRUE(gone(BackendStandinClsid));

    TevoRequest request(session_text, session_library, -1);
    EXPECT_EQ(link->execute(request), 0);
    const std::vector<BackendJournalEntry> starts = entries("start");
    ASSERT_EQ(starts.size(), 2u);
    const std::vector<BackendJournalEntry> executes = BackendJournal::calls(journal(), "Execute");
    ASSERT_EQ(executes.size(), 1u);
    EXPECT_EQ(executes[0].pid, starts[1].pid);
    EXPECT_TRUE(setting->status.shown(39145, "Reconnecting to Server..."));
    EXPECT_EQ(setting->log(), std::vector<LoggedEntry>{});
}

TEST_P(TevoLinkStandinTest, QuitReachesOnlyAServerThatTheLinkStarted)
{
    install_release(GetParam());
    ASSERT_NO_FATAL_FAILURE(start_user_client());
    {
        auto first = make_link(GetParam());
        auto second = make_link(GetParam());
        ASSERT_EQ(first->connect("Tevo.Application"), 0);
        ASSERT_EQ(second->connect("Tevo.Application"), 0);
        TevoRequest request(session_text, session_library, -1);
        EXPECT_EQ(second->execute(request), 0);
        EXPECT_EQ(first->disconnect(), 0);
    } // the second one is destroyed connected

    const std::vector<BackendJournalEntry> starts = entries("start");
    ASSERT_EQ(starts.size(), 1u); // the user's own, nothing started
    EXPECT_FALSE(starts[0].embedding);
    EXPECT_TRUE(BackendJournal::calls(journal(), "Quit").empty());
    EXPECT_EQ(user_client.state(), QProcess::Running);
    EXPECT_TRUE(entries("end").empty());
}

TEST_P(TevoLinkStandinTest, WaitingCallServesTimersButNotInputAndMarksTheFilterBusy)
{
    install_release(GetParam());
    BackendSwitches faults;
    faults.delay_ms = 2000;
    set_switches(faults);
    auto link = make_link(GetParam());
    ASSERT_EQ(link->connect("Tevo.Application"), 0);

    // As at start-up: the filter of the thread, not-responding handling off, delay 1000 ms.
    TevoMessageFilter filter;
    filter.Register();
    filter.EnableNotRespondingDialog(false);
    filter.SetMessagePendingDelay(1000);

    KeyWindow window;
    window.resize(40, 40);
    window.show();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    int busy_at_800 = -1;
    int busy_at_1400 = -1;
    int keys_during_call = -1;
    QTimer::singleShot(100, [&] {
        QWindowSystemInterface::handleKeyEvent(&window, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier,
                                               QStringLiteral("a"));
    });
    QTimer::singleShot(800, [&] { busy_at_800 = filter.busy; });
    QTimer::singleShot(1400, [&] {
        busy_at_1400 = filter.busy;
        keys_during_call = window.keys;
    });

    // As around a query link's call: not-responding handling on for the call only.
    filter.EnableNotRespondingDialog(true);
    TevoRequest request(session_text, session_library, -1);
    EXPECT_EQ(link->execute(request), 0);
    filter.EnableNotRespondingDialog(false);

    EXPECT_EQ(busy_at_800, 0);
    EXPECT_EQ(busy_at_1400, 1);
    EXPECT_EQ(filter.busy, 1);
    EXPECT_EQ(keys_during_call, 0);
    EXPECT_GE(ticks, 20); // timers ran all through the 2 s
    EXPECT_TRUE(serve_until([&] { return window.keys == 1; }, 2000)); // delivered afterwards

    // With the handling off, as start-up leaves it, a long call is marked all the same: every
    // call that reaches the server runs with the handling on, and it is off again afterwards.
    filter.busy = 0;
    faults.delay_ms = 1300;
    set_switches(faults);
    EXPECT_EQ(link->execute(request), 0);
    EXPECT_EQ(filter.busy, 1);
    EXPECT_FALSE(filter.IsNotRespondingDialogEnabled());
}

namespace {

// True while the process exists and has not ended (a zombie has ended).
bool process_running(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' &&
           line[close + 2] != 'X';
}

std::vector<std::string> lines_of(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST_P(TevoLinkStandinTest, MarkOfAStartedServerDiesWithItSoTheUsersClientIsNeverAskedToQuit)
{
    install_release(GetParam());
    auto first = make_link(GetParam());
    ASSERT_EQ(first->connect("Tevo.Application"), 0); // starts a server of our own
    const std::vector<BackendJournalEntry> started = entries("start");
    ASSERT_EQ(started.size(), 1u);
    ::kill(static_cast<pid_t>(started[0].pid), SIGKILL);
    ASSERT_TRUE(gone(BackendStandinClsid));

    ASSERT_NO_FATAL_FAILURE(start_user_client());
    auto second = make_link(GetParam());
    ASSERT_EQ(second->connect("Tevo.Application"), 0); // the user's client, running
    first.reset();                                     // forgets the dead server
    EXPECT_EQ(second->disconnect(), 0);

    EXPECT_TRUE(BackendJournal::calls(journal(), "Quit").empty());
    EXPECT_EQ(user_client.state(), QProcess::Running);
}

TEST_P(TevoLinkStandinTest, StartedServerThatTwoLinksUseIsQuitByTheLastOnly)
{
    install_release(GetParam());
    auto first = make_link(GetParam());
    auto second = make_link(GetParam());
    ASSERT_EQ(first->connect("Tevo.Application"), 0);
    ASSERT_EQ(second->connect("Tevo.Application"), 0);
    ASSERT_EQ(entries("start").size(), 1u); // one server object for both
    first.reset();
    EXPECT_TRUE(BackendJournal::calls(journal(), "Quit").empty());
    TevoRequest request(session_text, session_library, -1);
    EXPECT_EQ(second->execute(request), 0);
    second.reset();
    EXPECT_EQ(BackendJournal::calls(journal(), "Quit").size(), 1u);
    EXPECT_TRUE(gone(BackendStandinClsid));
}

TEST_P(TevoLinkStandinTest, CallThatTheServerAnsweredIsNeverSentAgain)
{
    install_release(GetParam());
    auto link = make_link(GetParam());
    ASSERT_EQ(link->connect("Tevo.Application"), 0); // get Timeout, put Timeout=1000
    // The liveness read before the call is the third; the server dies once it has answered the
    // fourth, Execute, before its results are read.
    BackendSwitches faults;
    faults.die_after = 4;
    set_switches(faults);
    TevoRequest request(session_text, session_library, -1);
    EXPECT_EQ(link->execute(request), TevoLink::not_connected);
    EXPECT_EQ(request.result, TevoLink::not_connected);
    EXPECT_EQ(BackendJournal::calls(journal(), "Execute").size(), 1u);
    EXPECT_EQ(entries("start").size(), 1u);
    EXPECT_EQ(setting->log(), (std::vector<LoggedEntry>{{11, ""},
                                                        {10, std::string(session_library) + "," +
                                                                 session_text + ",0xffffffec"}}));
}

// The three answers of a call are asked at once: the server, holding back the first, finds the
// other two waiting, so that they cost one round trip rather than three; it answers them in the
// order asked.
TEST_P(TevoLinkStandinTest, TheAnswersOfACallAreAskedAllAtOnce)
{
    install_release(GetParam());
    auto link = make_link(GetParam());
    ASSERT_EQ(link->connect("Tevo.Application"), 0);
    BackendSwitches faults;
    faults.answer_delay_ms = 300;
    set_switches(faults);
    const QDBusReply<QString> owner = QDBusConnection::sessionBus().interface()->serviceOwner(
        QString::fromStdString(ClassBusName(BackendStandinClsid)));
    ASSERT_TRUE(owner.isValid());
    BusTrace trace(owner.value().toStdString());
    ASSERT_TRUE(trace.ready([&] { EXPECT_EQ(link->get_timeout(), 1000); }));
    std::filesystem::remove(journal());

    TevoRequest request(session_text, session_library, -1);
    EXPECT_EQ(link->execute(request), 0);
    EXPECT_EQ(request.error_code, 0);
    EXPECT_EQ(request.reply, session_text);
    // The liveness read, Execute, and its three answers.
    EXPECT_EQ(trace.since_ready(10),
              (Calls{"call", "answer", "call", "answer", "call", "call", "call", "answer", "answer",
                     "answer"}));
    EXPECT_EQ(calls(), (Calls{"get Timeout", "method Execute", "get ErrorCode", "get Reply",
                              "get ReturnValue"}));
}

TEST_P(TevoLinkStandinTest, StoppedServerEndsACallWithItsTimeOut)
{
    install_release(GetParam());
    BackendSwitches faults;
    faults.delay_ms = 1500; // the server is stopped while it runs the call
    set_switches(faults);
    auto link = make_link(GetParam());
    ASSERT_EQ(link->connect("Tevo.Application"), 0);
    const std::vector<BackendJournalEntry> started = entries("start");
    ASSERT_EQ(started.size(), 1u);
    const auto pid = static_cast<pid_t>(started[0].pid);
    QTimer::singleShot(300, [pid] { ::kill(pid, SIGSTOP); });
    QTimer::singleShot(6000, [pid] { ::kill(pid, SIGCONT); }); // bounds a wait without end

    TevoRequest request(session_text, session_library, 200);
    EXPECT_EQ(link->execute(request), TevoLink::timed_out);
    EXPECT_EQ(request.result, TevoLink::timed_out);
    EXPECT_EQ(setting->log(),
              (std::vector<LoggedEntry>{{7, std::string(session_library) + "," + session_text}}));
    ::kill(pid, SIGCONT);
    // Woken, the server finishes the one call it was given; none went to another server.
    EXPECT_TRUE(serve_until(
        [&] { return BackendJournal::calls(journal(), "Execute").size() == 1u; }, 5000));
    EXPECT_EQ(entries("start").size(), 1u);
}

TEST_P(TevoLinkStandinTest, StoppedServerWithoutATimeOutLetsTheUserKeepWaitingOrCancel)
{
    install_release(GetParam());
    BackendSwitches faults;
    faults.delay_ms = 1500;
    set_switches(faults);
    auto link = make_link(GetParam());
    ASSERT_EQ(link->connect("Tevo.Application"), 0);
    const std::vector<BackendJournalEntry> started = entries("start");
    ASSERT_EQ(started.size(), 1u);
    const auto pid = static_cast<pid_t>(started[0].pid);

    TevoMessageFilter filter;
    filter.Register();
    filter.SetMessagePendingDelay(100);
    filter.SetPromptDelay(400);
    PromptRecorder user(PromptRecorder::cancel_id);
    user.answers = {IDRETRY, IDCANCEL};
    QTimer::singleShot(50, [pid] { ::kill(pid, SIGSTOP); });
    QTimer::singleShot(6000, [pid] { ::kill(pid, SIGCONT); }); // bounds a wait without end

    filter.EnableNotRespondingDialog(true);
    TevoRequest request(session_text, session_library, -1);
    EXPECT_EQ(link->execute(request), TevoLink::not_connected);
    filter.EnableNotRespondingDialog(false);
    ::kill(pid, SIGCONT);

    EXPECT_EQ(user.shown.size(), 2u); // kept waiting once, then cancelled
    EXPECT_EQ(filter.busy, 1);
    EXPECT_EQ(setting->log(), (std::vector<LoggedEntry>{{10, std::string(session_library) + "," +
                                                                 session_text + ",0xffffffec"}}));
    EXPECT_EQ(entries("start").size(), 1u);
}

TEST_P(TevoLinkStandinTest, ServerThatNeverRegistersIsEndedAndWaitedForOnlyWhenAskedAgain)
{
    install_release(GetParam());
    ComTimeouts timeouts;
    timeouts.activation_ms = 300;
    CoSetTimeouts(timeouts);
    const std::string starts = top + "/backend/starts";
    const std::string class_key = "CLSID\\" + StringFromCLSID(BackendStandinClsid);
    const auto set_command = [&](const std::string& seconds) {
        RegKey key;
        ASSERT_EQ(key.Open(HKEY_CLASSES_ROOT, class_key, RegAccess::All), ERROR_SUCCESS);
        ASSERT_EQ(key.SetKeyValue("LocalServer32", "/bin/sh -c \"echo $$ >> " + starts +
                                                       "; exec sleep " + seconds + "\""),
                  ERROR_SUCCESS);
    };
    set_command("30");

    auto link = make_link(GetParam());
    EXPECT_EQ(link->connect("Tevo.Application"), TevoLink::no_server);
    ASSERT_EQ(lines_of(starts).size(), 1u);
    const qint64 pid = std::stoll(lines_of(starts)[0]);
    EXPECT_TRUE(serve_until([&] { return !process_running(pid); }, 3000));

    const struct
    {
        const char* name;
        std::function<void()> change;
        int code;
        std::size_t starts;
    } cases[] = {
        {"the link's own call", [] {}, TevoLink::not_connected, 1},
        {"the user asks again", [&] { (void)link->connect("Tevo.Application"); }, -1, 2},
        {"and calls", [] {}, TevoLink::not_connected, 2},
        {"the configuration changed", [&] { set_command("31"); }, TevoLink::not_connected, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        if (c.code != -1) {
            TevoRequest request(session_text, session_library, -1);
            EXPECT_EQ(link->execute(request), c.code);
        }
        EXPECT_EQ(lines_of(starts).size(), c.starts);
    }
    for (const std::string& line : lines_of(starts))
        EXPECT_TRUE(serve_until([&] { return !process_running(std::stoll(line)); }, 3000)) << line;
}

namespace {

// The user at the not-responding prompt: each answer runs its action first (a test wakes the
// server there), and the time from the start of the wait to each prompt is kept.
class PromptedUser : public PromptPresenter
{
public:
    struct Answer
    {
        int button;
        std::function<void()> before = {};
    };
    explicit PromptedUser(std::vector<Answer> answers) : answers(std::move(answers))
    {
        replaced = prompt_presenter().install(this);
        clock.start();
    }
    ~PromptedUser() override { prompt_presenter().install(replaced); }
    int present(const Prompt& prompt, QWidget*) override
    {
        shown.push_back(prompt.text());
        after_ms.push_back(clock.restart());
        if (next >= answers.size())
            return prompt.cancel_id();
        const Answer& answer = answers[next++];
        if (answer.before)
            answer.before();
        return answer.button;
    }
    void restart() { clock.restart(); }

    std::vector<std::string> shown;
    std::vector<qint64> after_ms;

private:
    std::vector<Answer> answers;
    std::size_t next = 0;
    PromptPresenter* replaced = nullptr;
    QElapsedTimer clock;
};

constexpr unsigned prompt_delay_ms = 400;
// How late a prompt may come on a loaded machine, beyond its delay.
constexpr qint64 prompt_slack_ms = 2500;

} // namespace

// A server stopped (SIGSTOP) while the program talks to it: whatever the call, the user is asked
// within the prompt's delay, although start-up left the handling off. Keep Waiting and a woken
// server complete the call; Cancel fails it and the program goes on.
TEST_P(TevoLinkStandinTest, EveryCallToAStoppedServerLetsTheUserKeepWaitingOrCancel)
{
    install_release(GetParam());
    TevoMessageFilter filter;
    filter.Register();
    filter.EnableNotRespondingDialog(false); // as start-up installs it
    filter.SetMessagePendingDelay(100);
    filter.SetPromptDelay(prompt_delay_ms);
    const std::string not_responding = "The Tevo server is not responding.";

    enum class Call { query, close, session };
    const struct
    {
        const char* name;
        Call call;
        bool keep_waiting;
    } cases[] = {
        {"a query, kept waiting for", Call::query, true},
        {"a query, cancelled", Call::query, false},
        {"a document close, kept waiting for", Call::close, true},
        {"a document close, cancelled", Call::close, false},
        {"a session start of a COM caller, kept waiting for", Call::session, true},
        {"a session start of a COM caller, cancelled", Call::session, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        end_standins();
        std::filesystem::remove(journal());
        auto link = make_link(GetParam());
        ASSERT_EQ(link->connect("Tevo.Application"), 0);
        const std::vector<BackendJournalEntry> started = entries("start");
        ASSERT_EQ(started.size(), 1u);
        const auto pid = static_cast<pid_t>(started[0].pid);
        // A query finds the server stopped while it runs the call; the others find it stopped.
        const bool during = c.call == Call::query;
        BackendSwitches faults;
        faults.delay_ms = during ? 800 : 0;
        set_switches(faults);
        if (during)
            QTimer::singleShot(150, [pid] { ::kill(pid, SIGSTOP); });
        else
            ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, [pid] { ::kill(pid, SIGCONT); });
        bound.start(20000); // a wait without end ends the test, not the machine

        // Keeping waiting wakes the server (and goes on waiting should the call still take a
        // while on a loaded machine); cancelling cancels once.
        const PromptedUser::Answer wake{IDRETRY, [pid] { ::kill(pid, SIGCONT); }};
        PromptedUser user(c.keep_waiting
                              ? std::vector<PromptedUser::Answer>(8, wake)
                              : std::vector<PromptedUser::Answer>{{IDCANCEL}, {IDCANCEL}});
        int result = 0;
        switch (c.call) {
        case Call::query: {
            TevoRequest request(R"(getCompany())", "oqzdllreadmenu", -1);
            result = link->execute(request);
            break;
        }
        case Call::close:
            result = link->disconnect();
            break;
        case Call::session:
            link->start_session("tdsmm0110m000", 0, "");
            break;
        }
        ASSERT_FALSE(user.shown.empty());
        EXPECT_EQ(user.shown[0].rfind(not_responding, 0), 0u) << user.shown[0];
        EXPECT_LE(user.after_ms[0], static_cast<qint64>(prompt_delay_ms) + prompt_slack_ms);
        if (!c.keep_waiting) {
            EXPECT_EQ(user.shown.size(), 1u);
        }
        EXPECT_FALSE(filter.IsNotRespondingDialogEnabled()); // put back as it was
        const std::size_t executed = BackendJournal::calls(journal(), "Execute").size();
        if (c.keep_waiting) {
            // The woken server completes the call on the same server.
            EXPECT_EQ(result, 0);
            EXPECT_FALSE(link->is_stalled());
            if (c.call == Call::close) {
                EXPECT_TRUE(gone(BackendStandinClsid)); // quit: this program started it
                EXPECT_EQ(BackendJournal::calls(journal(), "Quit").size(), 1u);
            } else {
                EXPECT_EQ(executed, 1u);
            }
        } else if (c.call == Call::close) {
            // The document closes: the connection is forgotten, nothing waits on.
            EXPECT_EQ(result, 0);
            EXPECT_FALSE(link->is_connected());
            EXPECT_TRUE(BackendJournal::calls(journal(), "Quit").empty());
        } else {
            EXPECT_TRUE(link->is_stalled());
            if (c.call == Call::query) {
                EXPECT_EQ(result, TevoLink::not_connected);
            }
            // The next call asks the held server again, within the prompt's delay, and starts
            // no other server.
            user.restart();
            TevoRequest again(R"(getCompany())", "oqzdllreadmenu", -1);
            EXPECT_EQ(link->execute(again), TevoLink::not_connected);
            ASSERT_EQ(user.shown.size(), 2u);
            EXPECT_LE(user.after_ms[1], static_cast<qint64>(prompt_delay_ms) + prompt_slack_ms);
            EXPECT_EQ(entries("start").size(), 1u);
        }
        ::kill(pid, SIGCONT);
        set_switches(BackendSwitches{});
        link.reset();
    }
}

// A server that is started but never takes its bus name: the user is asked within the prompt's
// delay, however long the activation may wait, and again within it after Keep Waiting. Cancel
// fails the connection at once and ends the started process; the keys pressed meanwhile come
// afterwards, and a connection asked for again, with the server put right, works.
TEST_P(TevoLinkStandinTest, ActivationOfAServerThatNeverRegistersLetsTheUserKeepWaitingOrCancel)
{
    install_release(GetParam());
    ComTimeouts timeouts;
    timeouts.activation_ms = 60000; // far beyond the test: only the user ends the wait
    CoSetTimeouts(timeouts);
    const std::string starts = top + "/backend/starts";
    const std::string class_key = "CLSID\\" + StringFromCLSID(BackendStandinClsid);
    RegKey key;
    ASSERT_EQ(key.Open(HKEY_CLASSES_ROOT, class_key + "\\LocalServer32", RegAccess::All),
              ERROR_SUCCESS);
    std::string server;
    ASSERT_EQ(key.QueryString("", server), ERROR_SUCCESS);
    ASSERT_EQ(key.SetString("", "/bin/sh -c \"echo $$ >> " + starts + "; exec sleep 60\""),
              ERROR_SUCCESS);

    TevoMessageFilter filter;
    filter.Register();
    filter.EnableNotRespondingDialog(false); // as start-up installs it
    filter.SetMessagePendingDelay(100);
    filter.SetPromptDelay(prompt_delay_ms);
    KeyWindow window;
    window.resize(40, 40);
    window.show();
    int keys_at_prompt = -1;
    QTimer::singleShot(50, [&] {
        QWindowSystemInterface::handleKeyEvent(&window, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier,
                                               QStringLiteral("a"));
    });
    PromptedUser user({{IDRETRY, [&] { keys_at_prompt = window.keys; }}, {IDCANCEL}});
    QElapsedTimer clock;
    clock.start();
    auto link = make_link(GetParam());
    EXPECT_EQ(link->connect("Tevo.Application"), TevoLink::no_server);
    const qint64 waited = clock.elapsed();

    ASSERT_EQ(user.shown.size(), 2u); // kept waiting once, then cancelled
    for (std::size_t i = 0; i < user.shown.size(); ++i) {
        EXPECT_EQ(user.shown[i].rfind("The Tevo server is not responding.", 0), 0u)
            << user.shown[i];
        EXPECT_LE(user.after_ms[i], static_cast<qint64>(prompt_delay_ms) + prompt_slack_ms) << i;
    }
    EXPECT_LT(waited, 2 * (static_cast<qint64>(prompt_delay_ms) + prompt_slack_ms) + 1000);
    EXPECT_FALSE(link->is_connected());
    EXPECT_FALSE(filter.IsNotRespondingDialogEnabled()); // put back as it was
    EXPECT_EQ(keys_at_prompt, 0);
    EXPECT_TRUE(serve_until([&] { return window.keys == 1; }, 2000)); // delivered afterwards
    ASSERT_EQ(lines_of(starts).size(), 1u);
    const qint64 pid = std::stoll(lines_of(starts)[0]);
    EXPECT_TRUE(serve_until([&] { return !process_running(pid); }, 3000));

    ASSERT_EQ(key.SetString("", server), ERROR_SUCCESS);
    ASSERT_EQ(link->connect("Tevo.Application"), 0);
    TevoRequest request(session_text, session_library, -1);
    EXPECT_EQ(link->execute(request), 0);
    EXPECT_EQ(lines_of(starts).size(), 1u);
    EXPECT_EQ(link->disconnect(), 0);
}

// The second copy of the program, run by TwoCopiesOfTheProgramShareTheServerOneStarted in a
// process of its own: it connects as a document does, says so in the folder it was given, and
// closes its document when told to.
TEST(TevoLinkSecondCopy, DISABLED_ConnectsAndClosesItsDocumentWhenTold)
{
    const char* folder = std::getenv("LINDRAL_SECOND_COPY_DIR");
    const char* release = std::getenv("LINDRAL_SECOND_COPY_RELEASE");
    ASSERT_NE(folder, nullptr);
    ASSERT_NE(release, nullptr);
    ASSERT_EQ(CoInitialize(), S_OK);
    {
        std::unique_ptr<TevoLink> link;
        if (std::string(release) == "4")
            link = std::make_unique<Tevo4Link>();
        else
            link = std::make_unique<Tevo5Link>();
        const int connected = link->connect("Tevo.Application");
        std::ofstream(std::string(folder) + "/connected") << connected;
        ASSERT_EQ(connected, 0);
        ASSERT_TRUE(serve_until(
            [&] { return std::filesystem::exists(std::string(folder) + "/close"); }, 60000));
        EXPECT_EQ(link->disconnect(), 0);
    }
    std::ofstream(std::string(folder) + "/closed") << "1";
    CoUninitialize();
}

// Two copies of the program, two processes, one server: the copy that closes first leaves the
// server to the other, whatever copy started it, and the last one quits it.
TEST_P(TevoLinkStandinTest, TwoCopiesOfTheProgramShareTheServerOneStarted)
{
    install_release(GetParam());
    auto link = make_link(GetParam());
    ASSERT_EQ(link->connect("Tevo.Application"), 0); // this copy starts the server

    const std::string folder = top + "/second-copy";
    std::filesystem::create_directories(folder);
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LINDRAL_SECOND_COPY_DIR"), QString::fromStdString(folder));
    environment.insert(QStringLiteral("LINDRAL_SECOND_COPY_RELEASE"),
                       QString::number(GetParam()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=TevoLinkSecondCopy.*")});
    ASSERT_TRUE(second.waitForStarted());
    ASSERT_TRUE(serve_until([&] { return std::filesystem::exists(folder + "/connected"); }, 30000));
    EXPECT_EQ(ReadFileToString(folder + "/connected"), "0");

    // The second copy closes its document while this one still works with the server.
    std::ofstream(folder + "/close") << "1";
    ASSERT_TRUE(serve_until([&] { return std::filesystem::exists(folder + "/closed"); }, 30000));
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(BackendJournal::calls(journal(), "Quit").empty());

    // This copy's next call reaches the same server.
    TevoRequest request(session_text, session_library, -1);
    EXPECT_EQ(link->execute(request), 0);
    EXPECT_EQ(entries("start").size(), 1u);
    std::set<long long> callers;
    for (const BackendJournalEntry& call : entries("call"))
        callers.insert(call.pid);
    EXPECT_EQ(callers.size(), 1u); // one server answered both copies

    // The last copy closes: one Quit, and the server has gone.
    EXPECT_EQ(link->disconnect(), 0);
    EXPECT_EQ(BackendJournal::calls(journal(), "Quit").size(), 1u);
    EXPECT_TRUE(gone(BackendStandinClsid));
}

// A call made on the same link while one waits (a served bus call, a timer, the prompt's loop)
// may find the server gone and connect anew. However the two calls meet, the waiting call is
// tried on at most two servers, and every server the program started and still holds is quit
// once the link has gone.
TEST_P(TevoLinkStandinTest, CallMadeWhileAnotherWaitsStartsNoThirdServerAndLeavesNoneRunning)
{
    install_release(GetParam());
    const struct
    {
        const char* name;
        BackendSwitches first;             // while the waiting call is sent
        std::function<bool()> nested_when; // polled while the waiting call waits
        std::function<void()> before_nested;
        int outer;              // the waiting call's result
        std::optional<int> nested;
    } cases[] = {
        // The first server dies on Execute; the other call comes while the new one starts, and
        // fails rather than start a server beside it.
        {"during the retry's start of a new server",
         [] {
             BackendSwitches faults;
             faults.transport_failure = BackendSwitches::Transport::Once;
             return faults;
         }(),
         [&] { return entries("start").size() >= 2; },
         [] {},
         0,
         TevoLink::not_connected},
        // The server dies while it runs the call; the other call finds it gone first and
        // connects anew: the waiting call is retried there.
        {"after the other call has connected anew",
         [] {
             BackendSwitches faults;
             faults.delay_ms = 600;
             return faults;
         }(),
         {},
         [&] {
             set_switches(BackendSwitches{});
             ::kill(static_cast<pid_t>(entries("start").front().pid), SIGKILL);
         },
         0,
         0},
        // The server answers the waiting call, then dies on the other one, which connects anew:
        // the answers of the waiting call went with its server.
        {"answered, and the other call connected anew",
         [] {
             BackendSwitches faults;
             faults.delay_ms = 600;
             return faults;
         }(),
         {},
         [&] {
             BackendSwitches faults;
             faults.transport_failure = BackendSwitches::Transport::Once;
             set_switches(faults);
         },
         TevoLink::not_connected,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        end_standins();
        std::filesystem::remove(journal());
        set_switches(c.first);
        auto link = make_link(GetParam());
        ASSERT_EQ(link->connect("Tevo.Application"), 0);

        QElapsedTimer clock;
        clock.start();
        bool nested_ran = false;
        int nested = 1;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (nested_ran || !(c.nested_when ? c.nested_when() : clock.elapsed() >= 100))
                return;
            nested_ran = true;
            c.before_nested();
            TevoRequest other(R"(getCompany())", "oqzdllreadmenu", -1);
            nested = link->execute(other);
        });
        poll.start(1);
        TevoRequest request(session_text, session_library, -1);
        EXPECT_EQ(link->execute(request), c.outer);
        poll.stop();
        EXPECT_TRUE(nested_ran);
        if (c.nested) {
            EXPECT_EQ(nested, *c.nested);
        }
        link.reset();

        const std::vector<BackendJournalEntry> starts = entries("start");
        EXPECT_EQ(starts.size(), 2u);
        for (const BackendJournalEntry& start : starts)
            EXPECT_TRUE(serve_until([&] { return !process_running(start.pid); }, 5000))
                << start.pid << " still runs";
        // The first server died; the second, started by the link, was quit.
        EXPECT_EQ(BackendJournal::calls(journal(), "Quit").size(), 1u);
        std::size_t quit = 0;
        for (const BackendJournalEntry& end : entries("end"))
            quit += end.reason == "quit" && end.pid == starts.back().pid ? 1 : 0;
        EXPECT_EQ(quit, 1u);
    }
}
